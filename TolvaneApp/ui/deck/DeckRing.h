#pragma once

#include "model/DeckState.h"
#include "model/MeterLevels.h"
#include "ui/controls/Faceplate.h"
#include "ui/deck/DeckClock.h"
#include "ui/deck/DeckLayers.h"
#include "ui/deck/DeckMoving.h"

#include <QTimer>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

namespace tolvane {

class Clock;
class DeckPressArea;
struct DeckPressFrame;

/**
    The deck: a turntable in a box 1.12 times as wide as it is high, centred in the widget. From
    the bottom up it draws the base, the level lights and the moving layer (DeckLayers): the base
    with its lights is a picture kept as it is, the label band and the arm are pictures that are
    only turned, the trace and the sweep are drawn for each frame. Over the platter's centre sits
    a round press area that shows the state, the clock and the peak, says what a press does under
    the pointer, and runs the action when pressed.

    The host passes the model's values through the setters whenever they change; the deck repaints
    only what looks different, and nothing else with it: the lights that went on or off, the
    moving layer's ring on its frames, the clock's changed digits. Its frame clock runs at most 24
    frames a second while something moves and stops once the platter and arm have settled
    (DeckMoving); with reduced motion it runs only as often as the clock's tenths change. The clock
    refreshes ten times a second while a take records. Motion follows the given Clock's monotonic
    time, the clock's readout its wall time. For accessibility the deck is a container holding one
    button, labelled per state. GUI thread only.
*/
class DeckRing : public QWidget {
public:
    explicit DeckRing(const Clock& clock, QWidget* parent = nullptr);
    ~DeckRing() override;

    void setLevels(const MeterLevels& levels);
    void setState(const DeckState& state);
    /** Recent levels for the groove trace, oldest first; used only while the arm is down. */
    void setHistory(std::vector<float> history);
    void setTakeNumber(int number);
    /** A fixed pose for still pictures, 0 (arm up) or 1 (arm down); none for the live deck. */
    void setPose(std::optional<double> pose);
    /** The deck shows no motion of its own: no easing, no sweep, a full seconds ring. */
    void setStill(bool still);
    /** The desktop's reduce-motion setting; it acts as `still` does. */
    void setSystemReduceMotion(bool reduce);
    void setAction(std::function<void()> action);
    /**
        Lays the window's faceplate beneath the deck itself when `onFaceplate`: the deck then paints
        every pixel of its own, and nothing beneath it is painted first. For a deck that stands
        straight on the faceplate, with nothing between them that paints.
    */
    void setOnFaceplate(bool onFaceplate);

    const MeterLevels& levels() const { return levels_; }
    const DeckState& state() const { return state_; }
    int takeNumber() const { return takeNumber_; }
    bool reduceMotion() const { return still_ || systemReduceMotion_; }
    /** The frame clock is running. */
    bool animating() const { return frames_.isActive(); }
    /** Milliseconds between the frame clock's ticks. */
    int frameInterval() const { return frames_.interval(); }
    const DeckMotion& motion() const { return moving_.motion(); }
    DeckPressArea& pressArea() { return *press_; }
    const DeckLayers& layers() const { return layers_; }

    /**
        One tick of the frame clock: advances the motion to the clock's time and repaints what it
        moved. A tick at the time of the last one, or of the deck's making, does nothing. The frame
        clock calls it; tests, benchmarks and the snapshot renderer call it by hand to step frames
        on their own time.
    */
    void frame();

    QSize sizeHint() const override { return {480, 430}; }
    QSize minimumSizeHint() const override { return {224, 200}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    friend class DeckPressArea;

    DeckPressFrame pressFrame(double hover) const;
    DeckClock clockFace() const;
    QString clockReading() const;
    void changed();
    void scheduleFrames();
    /** The moving layer for the clock's time, its motion stepped first when `step` is set. */
    void showMoving(bool step);
    /** The press area's clock and texts for the clock's time. */
    void refreshPress();
    void placePressArea();

    const Clock& clock_;
    DeckMoving moving_;
    DeckLayers layers_;
    DeckClockRoll roll_;
    MeterLevels levels_;
    DeckState state_{DeckState::Ready{}};
    std::vector<float> history_;
    int takeNumber_ = 1;
    std::optional<double> pose_;
    bool still_ = false;
    bool systemReduceMotion_ = false;
    double sweepStart_ = 0;
    double lastFrame_ = 0; ///< the clock's time at the last frame taken
    bool painted_ = false;
    FaceplateGround ground_;
    QString shownClock_;     ///< the clock's reading at the press area's last refresh
    bool rollShown_ = false; ///< a digit's roll was under way at the press area's last refresh
    QTimer frames_;
    QTimer refresh_;
    DeckPressArea* press_;
};

} // namespace tolvane
