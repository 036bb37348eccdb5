/*
 * Derives rates from a week's totals, giving nothing when the divisor is zero or below, or when
 * seconds is NaN, since `!(seconds > 0)` catches all three.
 */
#include "takes/WeekSummary.h"

namespace tolvane {

std::optional<double> WeekSummary::clipsPerHour() const {
    if (!(seconds > 0))
        return std::nullopt;
    // Hours are seconds / 3600: 3 clips over 5400 s is 3 / 1.5, so 2 clips an hour.
    return static_cast<double>(clips) / (seconds / 3600);
}

std::optional<double> WeekSummary::deadAirPerHour() const {
    if (!(seconds > 0))
        return std::nullopt;
    return deadAirSeconds / (seconds / 3600);
}

std::optional<double> WeekSummary::averageSetMinutes() const {
    if (takes < 1)
        return std::nullopt;
    return seconds / static_cast<double>(takes) / 60;
}

} // namespace tolvane
