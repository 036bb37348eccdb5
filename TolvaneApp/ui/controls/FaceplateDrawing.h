#pragma once

#include "ui/paint/DrawList.h"

#include <QImage>
#include <QSizeF>

namespace tolvane {

/**
    What a faceplate draws over the whole of its `size`: a gradient from the top-leading to the
    bottom-trailing corner, from a dark green-grey through the plate colour to near black, and,
    when a `grain` texture is given, that texture tiled at its own size from the top-leading
    corner, laid on at opacity 0.045 with the screen blend mode, so it only lightens, faintly.
    Pure functions of their arguments.
*/
namespace FaceplateDrawing {

inline constexpr double grainOpacity = 0.045;

DrawList draw(QSizeF size, const QImage* grain);

} // namespace FaceplateDrawing
} // namespace tolvane
