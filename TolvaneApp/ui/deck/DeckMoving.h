#pragma once

#include "model/DeckState.h"
#include "ui/deck/DeckMotion.h"

#include <memory>
#include <optional>

namespace tolvane {

class Clock;

/**
    The deck's moving layer between frames: it steps the shared DeckMotion once a frame, as the
    state asks, or poses it for a still picture, and decides when its frame clock may pause. The
    clock runs at most 24 frames a second while the platter or arm moves and all the time while
    sources are listened to; once both have come to rest it settles and costs nothing until the
    state asks for motion again. With reduced motion it is drawn only as often as the clock's
    tenths change, while the motion still steps at the frame pace, so the trail the groove looks
    back into keeps its spacing.

    The host calls setInputs() when the deck's inputs change, advanceFrame() for each frame it
    draws and frameDrawn() once that frame is on the screen. Time is the clock's monotonic
    seconds. GUI thread only; not copyable.
*/
class DeckMoving {
public:
    static constexpr double frameRate = 24; ///< frames a second at the most
    static constexpr double frameInterval = 1 / frameRate;
    /** Between the frames drawn with reduced motion: the clock's tenths. */
    static constexpr double stillFrameInterval = 0.1;
    static constexpr double settleSpeed = 0.0005; ///< revolutions a second
    static constexpr double settleArm = 0.002;
    static constexpr int posePreRoll = 40;

    DeckMoving(std::shared_ptr<DeckMotion> motion, const Clock& clock);
    DeckMoving(const DeckMoving&) = delete;
    DeckMoving& operator=(const DeckMoving&) = delete;

    /**
        New inputs. A change of whether the platter turns, the arm is down or the state is
        listening wakes a settled layer at once, and cancels a settle not yet carried out.
    */
    void setInputs(const DeckState& state, std::optional<double> pose, bool reduceMotion);

    /**
        Advances the motion for the frame at `now`, live or posed, and returns the platter's turns
        for it. A live layer that has come to rest asks to settle; frameDrawn() carries that out.
    */
    double advanceFrame(double now);
    /** The frame is drawn: a settle asked for during it takes effect now. */
    void frameDrawn();

    /** The frame clock stands: a pose is set, or the live layer has settled. */
    bool paused() const { return pose_.has_value() || settled_; }
    bool settled() const { return settled_; }
    /** Seconds between the frames the layer is drawn at. */
    double drawInterval() const { return reduceMotion_ ? stillFrameInterval : frameInterval; }

    const DeckMotion& motion() const { return *motion_; }

private:
    std::shared_ptr<DeckMotion> motion_;
    const Clock& clock_;
    DeckState state_{DeckState::Ready{}};
    std::optional<double> pose_;
    bool reduceMotion_ = false;
    bool settled_ = false;
    bool settleAsked_ = false;
};

} // namespace tolvane
