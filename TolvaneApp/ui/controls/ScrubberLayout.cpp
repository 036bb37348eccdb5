/*
 * Computes the scrubber's three rounded rectangles from a fraction and a width, turns them into a
 * draw list, and converts pointer positions and fractions into the values the widget reports.
 */
#include "ui/controls/ScrubberLayout.h"

#include "ui/style/Palette.h"

#include <algorithm>
#include <cmath>

namespace tolvane {

ScrubberLayout ScrubberLayout::of(double fraction, double width) {
    // NaN fails both tests of the clamp's bounds the same way: read it as 0.
    const double clamped = std::isnan(fraction) ? 0 : std::clamp(fraction, 0.0, 1.0);
    const double x = clamped * width;
    const double barTop = (height - barHeight) / 2;
    // The knob is centred on x, then held inside: at width 200 and fraction 1, x is 200, the
    // centred left 194 is capped at 188.
    const double knobLeft = std::min(width - knobSize, std::max(x - knobSize / 2, 0.0));
    // The played bar is at least minimumPlayed wide, so at fraction 0 a 4-pixel stub still shows.
    return {QRectF(0, barTop, width, barHeight), QRectF(0, barTop, std::max(x, minimumPlayed), barHeight),
            QRectF(knobLeft, (height - knobSize) / 2, knobSize, knobSize)};
}

DrawList ScrubberLayout::draw() const {
    DrawList list;
    list.items.push_back(DrawList::Box{track, barHeight / 2, Palette::panel()});
    list.items.push_back(DrawList::Box{played, barHeight / 2, Palette::lime()});
    list.items.push_back(DrawList::Box{knob, knobSize / 2, Palette::chalk()});
    return list;
}

double ScrubberLayout::fractionAt(double x, double width) {
    // A zero or negative width gives 0 instead of dividing by it.
    return width > 0 ? x / width : 0;
}

QString ScrubberLayout::accessibilityValue(double fraction) {
    const double percent = fraction * 100;
    // NaN and infinite percents read 0; a fraction of 0.999 gives 99.9, truncated to 99.
    const long long whole = std::isfinite(percent) ? static_cast<long long>(std::trunc(percent)) : 0;
    return QStringLiteral("%1 percent").arg(whole);
}

} // namespace tolvane
