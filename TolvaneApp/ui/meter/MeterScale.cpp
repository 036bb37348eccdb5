#include "ui/meter/MeterScale.h"

#include <algorithm>
#include <cmath>

namespace tolvane {

double MeterScale::decibels(double p) {
    return 60 * std::sqrt(std::clamp(p, 0.0, 1.0)) - 60;
}

double MeterScale::fraction(double db) {
    const double above = (db + 60) / 60;
    return above * above;
}

std::optional<int> MeterScale::holdIndex(float hold, int segments) {
    if (!(hold > -60))
        return std::nullopt;
    const double h = std::min<double>(hold, 0);
    // The small offset keeps a hold exactly on a boundary, 0 dB above all, in the segment below it.
    return static_cast<int>(fraction(h) * segments - 0.0001);
}

} // namespace tolvane
