/*
 * Converts linear power and peak values to decibels, floored at −120.
 */
#include "takes/LevelDecibels.h"

#include <algorithm>
#include <cmath>

namespace tolvane {

float powerDecibels(double power) {
    const double db = 10 * std::log10(std::max(power, 1e-30));
    return db >= -120 ? static_cast<float>(db) : -120.0f;
}

float peakDecibels(float peak) {
    // Written as not-greater so that a NaN peak also takes this branch.
    if (!(peak > 1e-30f))
        return -120;
    const float db = 20.0f * std::log10(peak);
    return db >= -120 ? db : -120.0f;
}

} // namespace tolvane
