#include "ui/deck/DeckMoving.h"

#include "support/Clock.h"
#include "ui/deck/DeckStateDisplay.h"

#include <cmath>

namespace tolvane {
namespace {

/** The three facts whose change wakes a settled layer. */
struct Wakers {
    bool spinning;
    bool armDown;
    bool listening;

    static Wakers of(const DeckState& state) {
        return {DeckStateDisplay::isSpinning(state), DeckStateDisplay::isArmDown(state),
                state.is<DeckState::Listening>()};
    }
    bool operator==(const Wakers&) const = default;
};

} // namespace

DeckMoving::DeckMoving(std::shared_ptr<DeckMotion> motion, const Clock& clock)
    : motion_(std::move(motion)), clock_(clock) {}

void DeckMoving::setInputs(const DeckState& state, std::optional<double> pose, bool reduceMotion) {
    if (Wakers::of(state) != Wakers::of(state_)) {
        settled_ = false;
        // A settle asked for under the old state would stop a platter the new one turns.
        settleAsked_ = false;
    }
    state_ = state;
    pose_ = pose;
    reduceMotion_ = reduceMotion;
}

double DeckMoving::advanceFrame(double now) {
    DeckMotion& motion = *motion_;
    if (pose_) {
        const double pose = *pose_;
        if (motion.arm() != pose) {
            const bool down = pose > 0;
            for (int i = 0; i < posePreRoll; ++i)
                motion.step(clock_.monotonicSeconds(), down, down, true);
        }
        return motion.turns();
    }
    const bool spinning = DeckStateDisplay::isSpinning(state_);
    const bool armDown = DeckStateDisplay::isArmDown(state_);
    if (reduceMotion_ && motion.last() && now - *motion.last() <= stillFrameInterval * 2) {
        // Steps at the frame pace up to now: the trail keeps one entry a frame, as the groove reads it.
        for (double at = *motion.last() + frameInterval; at <= now; at = *motion.last() + frameInterval)
            motion.step(at, spinning, armDown, true);
    } else {
        motion.step(now, spinning, armDown, reduceMotion_);
    }
    if (!settled_ && !spinning && !state_.is<DeckState::Listening>() && motion.speed() < settleSpeed &&
        std::abs(motion.arm() - motion.armTarget()) < settleArm)
        settleAsked_ = true;
    return motion.turns();
}

void DeckMoving::frameDrawn() {
    if (settleAsked_)
        settled_ = true;
    settleAsked_ = false;
}

} // namespace tolvane
