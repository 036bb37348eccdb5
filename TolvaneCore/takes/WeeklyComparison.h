#pragma once

#include "takes/WeekSummary.h"

#include <optional>
#include <string_view>

namespace tolvane {

/**
    This week's practice set against last week's, metric by metric. Each change says whether the
    metric went up, down or stayed within its tolerance; clips per hour and dead air per hour, where
    lower is better, also say whether the week got better. A plain value; the changes are worked
    out when asked for.
*/
struct WeeklyComparison {
    /** How one metric moved from last week to this one. */
    struct Change {
        enum class Direction { up, down, same };

        double from = 0; ///< last week's value
        double to = 0;   ///< this week's value
        Direction direction = Direction::same;
        std::optional<bool> better; ///< absent when the metric is not judged or did not move

        double delta() const { return to - from; }
        bool operator==(const Change&) const = default;
    };

    WeekSummary thisWeek;
    WeekSummary lastWeek;

    /** Always there; the same within one take, never judged. */
    Change takes() const;
    /** Absent when either week has no recorded time; better when it goes down by 0.5 or more. */
    std::optional<Change> clipsPerHour() const;
    /** Absent when either week has no recorded time; better when it goes down by 1 or more. */
    std::optional<Change> deadAirPerHour() const;
    /** Absent when either week has no takes; the same within a minute, never judged. */
    std::optional<Change> averageSetMinutes() const;
    /** Absent when either week has no loudness; the same within 0.5 LU, never judged. */
    std::optional<Change> loudnessLUFS() const;

    bool operator==(const WeeklyComparison&) const = default;
};

/** "up", "down" or "same". */
std::string_view toString(WeeklyComparison::Change::Direction direction);
/** The direction of exactly "up", "down" or "same"; any other text gives nothing. */
std::optional<WeeklyComparison::Change::Direction> changeDirectionFromString(std::string_view text);

} // namespace tolvane
