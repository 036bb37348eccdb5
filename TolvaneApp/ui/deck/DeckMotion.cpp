/*
 * Advances the platter and arm one frame with first-order lags and records the platter's turns in
 * a ring buffer.
 */
#include "ui/deck/DeckMotion.h"

#include <algorithm>

namespace tolvane {

void DeckMotion::step(double now, bool spinning, bool armDown, bool instant) {
    // On the first step last_ is empty, so elapsed is 0.
    const double elapsed = now - last_.value_or(now);
    const double dt = elapsed < 0 ? 0 : std::min(elapsed, stepLimit);
    last_ = now;
    armTarget_ = armDown ? 1 : 0;
    const double targetSpeed = spinning ? nominalSpeed : 0;
    if (instant) {
        speed_ = targetSpeed;
        arm_ = armTarget_;
    } else {
        // The time constant follows the target, not the direction of the change.
        const double tau = spinning ? spinUp : runDown;
        // For example, with dt 0.1 while spinning up, speed closes 0.1/0.35 (about 29%) of the
        // gap.
        speed_ += (targetSpeed - speed_) * std::min(dt / tau, 1.0);
        arm_ += std::min(dt / armSwing, 1.0) * (armTarget_ - arm_);
    }
    turns_ += dt * speed_;
    // Writes over the oldest entry, then moves head_ on so it again points to the oldest.
    trail_[head_] = turns_;
    head_ = (head_ + 1) % trailLength;
}

} // namespace tolvane
