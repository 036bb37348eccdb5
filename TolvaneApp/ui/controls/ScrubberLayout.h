#pragma once

#include "ui/paint/DrawList.h"

#include <QRectF>
#include <QString>

namespace tolvane {

/**
    The position bar's geometry and readings, 20 pixels high and as wide as its host makes it: a
    track of the whole width, the played part from the leading edge (at least 4 wide, so the start
    shows), and a knob 12 across that never overhangs either edge. The fraction drawn is clamped to
    0...1; the fractions it asks for are not, the model clamps them. Pure functions.
*/
struct ScrubberLayout {
    static constexpr double height = 20;
    static constexpr double barHeight = 4;
    static constexpr double minimumPlayed = 4;
    static constexpr double knobSize = 12;
    /** What an accessibility increment or decrement moves by. */
    static constexpr double step = 0.05;

    QRectF track;
    QRectF played;
    QRectF knob;

    static ScrubberLayout of(double fraction, double width);
    DrawList draw() const;

    /** The fraction a pointer at `x` in the bar's own coordinates asks for; unclamped. */
    static double fractionAt(double x, double width);
    /** "50 percent": the whole percent, cut toward zero; a value that is not a number reads 0. */
    static QString accessibilityValue(double fraction);
};

} // namespace tolvane
