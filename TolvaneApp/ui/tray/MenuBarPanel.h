#pragma once

#include "ui/platform/InputClock.h"

#include <QWidget>

#include <functional>
#include <string>

class QLabel;

namespace tolvane {

class Clock;
class DeckClockView;
class ModelBridge;
class MeterView;
class PlainButton;
class StartStopKey;

/**
    The tray icon's popup: the start/stop key with the deck's clock and word, the compact
    meter, the source, the pending message with its OK, and Open Tolvane, Show Takes, Settings…
    and Quit. Everything shown follows the model through the bridge. While the panel is shown it
    holds the pre-take meter open, so the level moves with the main window closed; hiding it lets
    go. As the tray's popup it holds the keyboard while it is open, so it hands the window's Ctrl+R
    and the desktop's hot key, which would not reach their owners, to the host's Actions.

    A button or the key that opens a window hides the panel first. Windows are opened and the
    application quit through the host's Actions, so Quit goes through
    the shell's quit confirmation, and the key's press reaches the model through the shell's
    ApplicationShell::enter(), which decides on the deck as it is once no question is open; its
    Record or Stop is the bridge's TakeToggle, as every view's is. GUI thread only;
    the bridge and the clock must outlive the panel.
*/
class MenuBarPanel : public QWidget {
public:
    struct Actions {
        std::function<void(const std::string& window)> openWindow; ///< "main" or "guide", raised
        std::function<void()> quit;
        /** Runs the key's press once no question about the model is open; without it, at once. */
        std::function<void(std::function<void()> press)> enter = {};
        /** Shows the settings in the main window, as the menu's Settings… does. */
        std::function<void()> openSettings = {};
        /** The window's Record (Ctrl+R) and the desktop's hot key, whose keys the open panel holds. */
        std::function<void()> record = {};
        std::function<void(InputMoment)> hotkey = {};
    };

    static constexpr int width = 300;

    MenuBarPanel(ModelBridge& bridge, const Clock& clock, Actions actions, QWidget* parent = nullptr);
    ~MenuBarPanel() override;

    StartStopKey& key() const { return *key_; }
    DeckClockView& clock() const { return *clock_; }
    PlainButton& button(const QString& title) const;
    bool showsMessage() const;
    /** The source's name on one line, cut with an ellipsis when it is wider than the panel. */
    QLabel& source() const { return *source_; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    /** A control disabled or hidden with the focus leaves it on its place (FocusPlace). */
    bool focusNextPrevChild(bool next) override;
    /** Ctrl+R and the hot key, which the panel takes from the window and the desktop while open. */
    void keyPressEvent(QKeyEvent* event) override;

private:
    void keyPressed();
    void actOnKey(InputMoment at);
    /** Hides the panel, then runs `open`, which opens a window. */
    void openWindow(const std::function<void()>& open);
    void update();

    ModelBridge& bridge_;
    Actions actions_;
    bool holdsMeter_ = false;
    QWidget* faceplate_;
    StartStopKey* key_;
    DeckClockView* clock_;
    QLabel* caption_;
    MeterView* meter_;
    QLabel* source_;
    QWidget* messageRow_;
    QLabel* message_;
};

} // namespace tolvane
