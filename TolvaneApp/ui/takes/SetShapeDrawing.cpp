/*
 * Turns a take's overview peaks into a draw list of bars sized to the given box, coloured for
 * clipped, played and unplayed slices, and maps click positions to fractions of the take. The
 * played position is clamped with fractionAt before any bar is coloured.
 */
#include "ui/takes/SetShapeDrawing.h"

#include "ui/style/Palette.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>

namespace tolvane::SetShapeDrawing {
namespace {

/** A peak as a share of the height: NaN and negatives as silence, overs as full scale. */
double heldPeak(float peak) {
    // peak > 0 is false for NaN, so NaN gives 0. A peak of 1.4 gives 1.0.
    return peak > 0 ? std::min(static_cast<double>(peak), 1.0) : 0.0;
}

} // namespace

DrawList draw(const TakeOverview* overview, std::optional<double> played, double width, double height) {
    if (played)
        played = fractionAt(*played, 1);
    DrawList list;
    if (!(width > 0 && height > 0))
        return list;
    const double mid = height * 0.5;
    if (!overview || overview->peaks.empty()) {
        list.items.push_back(DrawList::Box{QRectF(0, mid - 0.5, width, 1), 0, Palette::panel()});
        return list;
    }
    const std::unordered_set<std::int64_t> clipped(overview->clips.begin(), overview->clips.end());
    const auto n = overview->peaks.size();
    const double step = width / static_cast<double>(n);
    // With 200 peaks across 1000 px, step is 5 and each bar is 4 px wide, leaving a 1 px gap.
    // Across 300 px, step is 1.5 and bars are 1 px.
    const double barWidth = std::max(1.0, step - 1);
    list.items.reserve(n + 1);
    for (std::size_t i = 0; i < n; ++i) {
        const bool clip = clipped.contains(static_cast<std::int64_t>(i));
        const double barHeight = clip ? height : std::max(1.0, height * heldPeak(overview->peaks[i]));
        const QColor& colour = clip ? Palette::red()
                               : played && static_cast<double>(i) / static_cast<double>(n) < *played
                                   ? Palette::lime()
                                   : Palette::grey();
        list.items.push_back(DrawList::Box{
            QRectF(step * static_cast<double>(i), mid - barHeight / 2, barWidth, barHeight), 0, colour});
    }
    if (played)
        list.items.push_back(DrawList::Box{QRectF(width * *played - 0.5, 0, 1, height), 0, Palette::chalk()});
    return list;
}

double fractionAt(double x, double width) {
    if (!(width > 0))
        return 0;
    const double fraction = x / width;
    return fraction > 0 ? std::min(fraction, 1.0) : 0.0;
}

} // namespace tolvane::SetShapeDrawing
