#pragma once

#include <cmath>
#include <numbers>

namespace tolvane {

/**
    An underdamped spring released from 0 towards 1: where it is `elapsed` seconds in, for a
    response (the undamped period, in seconds) and a damping ratio below 1. It overshoots 1 a
    little before it settles.
*/
inline double springPosition(double response, double damping, double elapsed) {
    const double omega = 2 * std::numbers::pi / response;
    const double decay = damping * omega;
    const double ringing = omega * std::sqrt(1 - damping * damping);
    return 1 - std::exp(-decay * elapsed) *
                   (std::cos(ringing * elapsed) + decay / ringing * std::sin(ringing * elapsed));
}

} // namespace tolvane
