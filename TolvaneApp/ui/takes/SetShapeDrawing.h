#pragma once

#include "takes/TakeOverview.h"
#include "ui/paint/DrawList.h"

#include <optional>

namespace tolvane {

/**
    The shape of a whole set on a take card, as a draw list: one bar per overview slice, mirrored
    about the middle line, at least 1 pixel tall and wide, with a 1 pixel gap where the slices are
    2 pixels apart or more; a slice holding a clipped sample is a full-height red bar. With `played`
    (the take is on the deck) the played bars are lime and a 1 pixel playhead is drawn last. Without
    an overview, or an empty one, only a 1 pixel panel-coloured line crosses the middle.

    Peaks above 1 are drawn full height, never past the shape; a shape with no width or height
    draws nothing. Pure functions of their arguments.
*/
namespace SetShapeDrawing {

DrawList draw(const TakeOverview* overview, std::optional<double> played, double width, double height);

/** The fraction of the take a click at `x` asks for, held within 0 and 1; 0 on a shape with no width. */
double fractionAt(double x, double width);

} // namespace SetShapeDrawing
} // namespace tolvane
