#pragma once

#include "support/Clock.h"
#include "support/Executor.h"
#include "ui/controls/Faceplate.h"
#include "ui/guide/GuideFlow.h"

#include <QPointer>

#include <array>
#include <functional>
#include <optional>
#include <string>

class QVBoxLayout;

namespace tolvane {

class GuideCanvas;
class GuideSheet;
class LevelPanel;
class ListenPanel;
class ModelBridge;
class PlugPanel;
class RigPicker;
class SymbolButton;
class TextLink;

/**
    The setup guide: the header (Back, a mark per stage, "Skip setup" or "Close") over the picker,
    or over the rig scene and the stage's panel (plug, listen, level), on a grainy faceplate; a side
    page opens over it as a sheet. It is the whole of the main window on a first run and the
    content of the "guide" window later; the snapshot renderer opens it on a rig and a stage.

    It keeps only the flow (GuideFlow); the model is read and called through the bridge. While it
    is shown it holds one user of the pre-take meter, so the levels run 30 times a second. Below
    its smallest size the stage scrolls under the header. While the keyboard is in the guide (a
    control of it has the focus, or its place: FocusPlace), a stage change, by a key or by the
    guide itself, gives the focus to the new stage's main key (the rig that stays chosen, back on
    the picker; its place while it is busy), or to nothing until Tab; never to Back or Skip; and
    FINISH takes it when the level locks. A pointer's stage change leaves the focus as it is.
    Finishing remembers the selected source and, like skipping, marks setup as done and calls
    `dismiss`, which closes the "guide" window (the main window switches away by itself). The
    listen stage's detection runs on `executor`; the clock times the stages' own moves.

    GUI thread only; the bridge, executor and clock must outlive it. Not copyable.
*/
class GuideView : public Faceplate {
public:
    struct Options {
        /** Closes the "guide" window; may do nothing. */
        std::function<void()> dismiss;
        /** With a rig's id the guide opens on that rig at `stage`; the windows give neither. */
        std::optional<std::string> rigID;
        int stage = 0;
        /** Nothing moves by itself: the desktop asks for less motion. */
        bool reduceMotion = false;
    };

    /** Below this the stage scrolls under the header. */
    static constexpr QSize minimumSize{940, 600};

    GuideView(ModelBridge& bridge, Executor& executor, const Clock& clock, Options options,
              QWidget* parent = nullptr);
    ~GuideView() override;

    const GuideFlow& flow() const { return flow_; }

    // The parts on screen now; null when the state does not show them.
    SymbolButton* backKey() const { return back_; }
    TextLink* closeKey() const { return close_; }
    const std::array<GuideCanvas*, 4>& stageMarks() const { return marks_; }
    RigPicker* picker() const { return picker_; }
    GuideCanvas* scene() const { return scene_; }
    PlugPanel* plugPanel() const { return plug_; }
    ListenPanel* listenPanel() const { return listen_; }
    LevelPanel* levelPanel() const { return level_; }
    GuideSheet* sheet() const { return sheet_; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    /** Return and Enter, wherever the focus is in the guide, press the stage's default key;
        Escape closes the guide's own window. */
    void keyPressEvent(QKeyEvent* event) override;
    /** A control disabled or hidden with the focus leaves it on its place (FocusPlace). */
    bool focusNextPrevChild(bool next) override;
    /** The stage's main key as it appears: FINISH when the level locks. */
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* makeHeader();
    /** Makes the stage's content afresh; the panels of the stage before go with their state. */
    void rebuild();
    /** A move of the flow: the new stage comes in on the stage spring, unless motion is reduced. */
    void moveOn();
    /** Whether a control of the guide, or the guide's place, has the keyboard's focus (the guide
        itself does not count: a click or the window's opening gives it that). */
    bool keyboardIsHere() const;
    /** The stage's main key (PLUGGED IN, NEXT, LISTEN AGAIN, FINISH, the chosen rig); null without one. */
    QWidget* mainKey() const;
    /** The focus to the stage's main control (its place while it is busy), or to none until Tab:
        never to Back or Skip. */
    void focusStage();
    void refreshHeader();
    void refreshScene();
    void showPage();
    void holdMeter(bool hold);

    void pickRig(const Rig& rig);
    void advanceCable();
    void listenNext();
    void goBack();
    void finish();
    void skip();

    ModelBridge& bridge_;
    Executor& executor_;
    const Clock& clock_;
    Options options_;
    GuideFlow flow_;
    bool holdsMeter_ = false;

    SymbolButton* back_ = nullptr;
    TextLink* close_ = nullptr;
    std::array<GuideCanvas*, 4> marks_{};
    QVBoxLayout* body_ = nullptr;
    QWidget* content_ = nullptr;
    RigPicker* picker_ = nullptr;
    GuideCanvas* scene_ = nullptr;
    PlugPanel* plug_ = nullptr;
    ListenPanel* listen_ = nullptr;
    LevelPanel* level_ = nullptr;
    GuideSheet* sheet_ = nullptr;
    /** Where the focus was when the sheet opened: it goes back there when the sheet closes. */
    QPointer<QWidget> beforeSheet_;
};

} // namespace tolvane
