#pragma once

#include "support/Iso8601.h"

#include <cstdint>
#include <optional>

namespace tolvane {

/** The practice of one calendar week: how many takes, how long, how clean, how loud. A plain value. */
struct WeekSummary {
    SystemTime start; ///< the week's first instant
    std::int64_t takes = 0;
    double seconds = 0;
    std::int64_t clips = 0;
    double deadAirSeconds = 0;
    std::optional<double> loudnessLUFS; ///< mean of the takes that have one; absent when none has

    /** Absent for a week without recorded time. */
    std::optional<double> clipsPerHour() const;
    /** Seconds of silence per hour; absent for a week without recorded time. */
    std::optional<double> deadAirPerHour() const;
    /** Absent for a week without takes. */
    std::optional<double> averageSetMinutes() const;

    bool operator==(const WeekSummary&) const = default;
};

} // namespace tolvane
