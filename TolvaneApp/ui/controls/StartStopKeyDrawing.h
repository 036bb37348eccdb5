#pragma once

#include "ui/controls/StartStopKeyFace.h"
#include "ui/paint/DrawList.h"

#include <QSizeF>

namespace tolvane {

/**
    What the start/stop key draws in its 112 × 50 box: a dark panel with rounded corners and a rim
    lit from above (a 1-pixel border inside the edge, white at 0.16 at the top to black at 0.5 at the
    bottom), and centred on it a column of the lamp, a capsule 22 × 4, and 5 pixels below it
    the caption in the display face. Pure functions of their arguments.
*/
namespace StartStopKeyDrawing {

inline constexpr QSizeF size{112, 50};
inline constexpr double cornerRadius = 7;

DrawList draw(const StartStopKeyFace& face);

} // namespace StartStopKeyDrawing
} // namespace tolvane
