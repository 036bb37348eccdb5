#pragma once

#include <array>
#include <cstddef>
#include <optional>

namespace tolvane {

/**
    The deck's platter and arm from frame to frame: how far the platter has turned since the object
    was made, how fast it turns, where the arm is and where it heads, and the platter's angle after
    each of the last 600 steps (25 s at 24 frames a second, which the groove trace looks back into).
    step() eases speed and arm towards their targets with first-order lags, or jumps to them.

    One object per deck, kept for as long as the deck is shown, so the platter never jumps back
    between takes; its identity matters, so it is neither copied nor moved. Time is monotonic
    seconds, from whatever clock the deck is given. GUI thread only.
*/
class DeckMotion {
public:
    static constexpr double nominalSpeed = 5.0 / 9.0; ///< 33⅓ revolutions a minute
    static constexpr double stepLimit = 0.1;          ///< longest time one step advances
    static constexpr double spinUp = 0.35;            ///< time constant while the platter should turn
    static constexpr double runDown = 0.9;            ///< time constant while it should stand
    static constexpr double armSwing = 0.22;          ///< time constant of the arm, both ways
    static constexpr std::size_t trailLength = 600;

    DeckMotion() = default;
    DeckMotion(const DeckMotion&) = delete;
    DeckMotion& operator=(const DeckMotion&) = delete;

    /**
        Advances one frame to `now`: a step covers the time since the previous one, at most 0.1 s
        and nothing when the clock went back or on the first step. `instant` jumps to the targets.
    */
    void step(double now, bool spinning, bool armDown, bool instant);

    /** Revolutions since the object was made; grows without bound. */
    double turns() const { return turns_; }
    /** 0 up on its rest, 1 down on the record. */
    double arm() const { return arm_; }
    double armTarget() const { return armTarget_; }
    /** Revolutions a second. */
    double speed() const { return speed_; }
    std::optional<double> last() const { return last_; }
    /** `turns` after the i-th of the last 600 steps, oldest (0) first; the last equals turns(). */
    double trail(std::size_t i) const { return trail_[(head_ + i) % trailLength]; }

private:
    double turns_ = 0;
    double arm_ = 0;
    double speed_ = 0;
    std::optional<double> last_;
    double armTarget_ = 0;
    std::array<double, trailLength> trail_{};
    std::size_t head_ = 0; ///< where the oldest entry is
};

} // namespace tolvane
