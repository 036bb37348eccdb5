#pragma once

#include "ui/paint/DrawList.h"

#include <QSizeF>

#include <vector>

namespace tolvane {

/**
    What WaveformStrip draws. The view is its drawing area padded by 10 pixels above and below and
    14 at the sides, on a dark rounded background. In the drawing area, w × h, two pairs of dashed
    guide lines mark -10 and -6 dB, and each level of the history, oldest first, is one bar
    mirrored about the centre line, coloured by level and fading with age. Heights follow the
    square of the level's fraction of -60 to 0 dB, so the loud end takes most of the height. Pure
    functions of their arguments.
*/
namespace WaveformDrawing {

constexpr double verticalPadding = 10;
constexpr double horizontalPadding = 14;

/** The view's background, for a view of `size`. */
DrawList background(QSizeF size);
/** The guide lines and the bars, in the drawing area's own coordinates. */
DrawList canvas(const std::vector<float>& history, double width, double height);
/** The guide lines alone, beneath the bars. */
DrawList guides(double width, double height);
/** The bars alone. */
DrawList bars(const std::vector<float>& history, double width, double height);
/** Half the height a level is drawn with in a drawing area `height` high, before the least bar height. */
double halfHeight(float db, double height);

} // namespace WaveformDrawing
} // namespace tolvane
