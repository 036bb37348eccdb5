/*
 * Compares two WeekSummary values one metric at a time. Each public method passes last week's and
 * this week's figure to one helper, with that metric's tolerance and whether lower counts as
 * better, and the helper sorts the move into up, down or same. An overload taking optionals gives
 * nothing when either week lacks the figure. One table serves both text conversions of a
 * direction.
 */
#include "takes/WeeklyComparison.h"

#include <array>
#include <cmath>
#include <utility>

namespace tolvane {
namespace {

using Change = WeeklyComparison::Change;
using Direction = Change::Direction;

enum class Judged { never, lowerIsBetter };

// A move counts only when |delta| reaches the tolerance, so a delta exactly equal to it is a move:
// takes going from 4 to 5 with tolerance 1 is up. `better` stays absent for a metric that stayed
// the same and for a metric that is never judged.
Change change(double from, double to, double tolerance, Judged judged) {
    Change result{from, to, Direction::same, std::nullopt};
    const double delta = to - from;
    if (std::fabs(delta) < tolerance)
        return result;
    result.direction = delta > 0 ? Direction::up : Direction::down;
    if (judged == Judged::lowerIsBetter)
        result.better = result.direction == Direction::down;
    return result;
}

// A metric is compared only when both weeks have it, so a week with no recorded time gives no rate
// change.
std::optional<Change> change(std::optional<double> from, std::optional<double> to, double tolerance,
                             Judged judged) {
    if (!from || !to)
        return std::nullopt;
    return change(*from, *to, tolerance, judged);
}

// Both toString and changeDirectionFromString read this one table, so the enum and its texts
// cannot drift apart.
constexpr std::array<std::pair<Direction, std::string_view>, 3> directionTexts{
    {{Direction::up, "up"}, {Direction::down, "down"}, {Direction::same, "same"}}};

} // namespace

Change WeeklyComparison::takes() const {
    return change(static_cast<double>(lastWeek.takes), static_cast<double>(thisWeek.takes), 1, Judged::never);
}

std::optional<Change> WeeklyComparison::clipsPerHour() const {
    return change(lastWeek.clipsPerHour(), thisWeek.clipsPerHour(), 0.5, Judged::lowerIsBetter);
}

std::optional<Change> WeeklyComparison::deadAirPerHour() const {
    return change(lastWeek.deadAirPerHour(), thisWeek.deadAirPerHour(), 1.0, Judged::lowerIsBetter);
}

std::optional<Change> WeeklyComparison::averageSetMinutes() const {
    return change(lastWeek.averageSetMinutes(), thisWeek.averageSetMinutes(), 1.0, Judged::never);
}

std::optional<Change> WeeklyComparison::loudnessLUFS() const {
    return change(lastWeek.loudnessLUFS, thisWeek.loudnessLUFS, 0.5, Judged::never);
}

std::string_view toString(Direction direction) {
    for (const auto& [value, text] : directionTexts)
        if (value == direction)
            return text;
    return "same";
}

std::optional<Direction> changeDirectionFromString(std::string_view text) {
    for (const auto& [value, known] : directionTexts)
        if (known == text)
            return value;
    return std::nullopt;
}

} // namespace tolvane
