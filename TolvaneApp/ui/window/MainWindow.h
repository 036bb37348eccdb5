#pragma once

#include "ui/controls/Faceplate.h"
#include "ui/platform/AlertDialog.h"
#include "ui/window/ModeKeys.h"
#include "ui/window/WindowHost.h"
#include "ui/window/WindowRoute.h"
#include "ui/window/WindowSize.h"

#include <QPointer>
#include <QRect>

#include <optional>
#include <string>

namespace tolvane {

class ControlsRow;
class DeckHost;
class Inspector;
class MainHeader;
class StartStopKey;

/**
    The window "main", where a take is started and watched, on a grainy faceplate. It shows the
    setup guide until setup is done, then the header above the simple deck, the advanced deck with
    the inspector, or the takes page (WindowRoute), and follows the model as it changes. It holds
    one user of the pre-take meter while it is shown.

    Its size limits follow the layout (WindowSize); it takes the layout's ideal size once it has
    been shown and whenever setup is done or the layout changes, keeping its top edge and centre
    and its whole frame on the screen; shown for the first time it is centred on its screen
    (WindowPlacer; on Wayland, where a window cannot place itself, only its size). Where the free
    area of the screen, less the title bar and the menu bar, is smaller than the layout, the
    window takes the free area and what no longer fits scrolls (the guide, the inspector, the
    takes page) or gives way (the deck); it fits itself again once the desktop has decorated it
    and when the free area changes. When setup becomes done here, listening for sources begins.

    A new layout keeps the keyboard's place: the control that had the focus (or whose place held it
    while it was busy) has it again in the new layout (a header key, the start/stop key, the deck,
    the source menu), its place while it is busy, or else the key that names what is shown now (the
    start/stop key after the guide). Without a focused control before, none has it after. A control
    that goes busy or away with the focus leaves it on its place in the window (FocusPlace).

    Presses of the deck and of the start/stop key go through press() (TakePress) and Record or
    Stop through the bridge's TakeToggle, so a double tap leaves the take it started recording:
    with confirmStop on, a running take is stopped only after "Stop and save this take?", which
    the second tap of a double tap does not ask. The model's
    message for the user shows as the alert "Tolvane needs your attention", one at a time; closing
    it in any way clears the message. Links handed to the application arrive through takeLink().

    GUI thread only; the host's bridge, clock and preference must outlive the window.
*/
class MainWindow : public Faceplate {
public:
    explicit MainWindow(WindowHost host, QWidget* parent = nullptr);
    ~MainWindow() override;

    /**
        An incoming `tolvane:` link: "guide" opens the setup window, all others go to the model.
        `answer` hears, once, why what the link names does not hold, as AppModel::handleLink() says;
        none when it does.
    */
    void takeLink(const std::string& link, AppModel::LinkAnswer answer);

    /** A press of the deck (`whilePlaying` pauses) or of the key (it stops playback). */
    void press(void (AppModel::*whilePlaying)());
    /** The start/stop key's own part: the setup window, the stop question, or Record/Stop. */
    void pressTakeKey();
    /** Takes the current layout's ideal size now, keeping its top edge and centre on the screen. */
    void resizeToLayout();
    /** A window with no place yet takes its layout's size centred on its screen as it shows. */
    void setVisible(bool visible) override;

    WindowRoute route() const { return route_; }
    /** The parts of the current layout; null where the layout has none. */
    MainHeader* header() const { return header_; }
    DeckHost* deck() const { return deck_; }
    ControlsRow* controls() const { return controls_; }
    Inspector* inspector() const { return inspector_; }
    StartStopKey* takeKey() const { return key_; }
    QWidget* body() const { return body_; }
    /** The stop question and the message alert while they are open; else null. */
    AlertDialog* stopQuestion() const { return stopQuestion_; }
    AlertDialog* messageAlert() const { return messageAlert_; }
    bool holdsMeter() const { return holdsMeter_; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    /** A control disabled or hidden with the focus leaves it on its place (FocusPlace). */
    bool focusNextPrevChild(bool next) override;

private:
    /** A control that has a counterpart in every layout that has it. */
    struct Focused {
        enum class Control { none, modeKey, takeKey, deck, sourceMenu, other };
        Control control = Control::none;
        ModeKeyFace::Press press{};
    };

    void refresh();
    /** The layout's limits within the room the screen gives, the menu bar taken off. */
    WindowSize fittedSize(const std::optional<QRect>& frameBefore) const;
    int menuHeight() const;
    /** `frameBefore`: the frame before the layout changed; none for a window with no place yet. */
    void resizeFrom(const std::optional<QRect>& frameBefore);
    Focused focused() const;
    /** The header's key that `press` names; none without a header. */
    QWidget* headerKey(ModeKeyFace::Press press) const;
    void carryFocus(const Focused& was, WindowRoute from);
    void build(WindowRoute route);
    QWidget* buildAdvanced();
    void refreshStarting();
    void askToStop();
    void showMessage();
    void holdMeter(bool hold);
    void setReduceMotion(bool reduce);

    WindowHost host_;
    WindowRoute route_ = WindowRoute::guide;
    bool built_ = false;
    bool didSetup_;
    bool isAdvanced_;
    QWidget* body_ = nullptr;
    MainHeader* header_ = nullptr;
    DeckHost* deck_ = nullptr;
    ControlsRow* controls_ = nullptr;
    Inspector* inspector_ = nullptr;
    StartStopKey* key_ = nullptr;
    QPointer<AlertDialog> stopQuestion_;
    QPointer<AlertDialog> messageAlert_;
    std::string messageShown_;
    bool holdsMeter_ = false;
    bool placed_ = false;
};

} // namespace tolvane
