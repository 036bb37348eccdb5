/*
 * Builds each shape as a fresh standalone path: a whole circle with equal radii, or one open
 * straight segment.
 */
#include "ui/paint/Shapes.h"

namespace tolvane {

QPainterPath Shapes::circle(QPointF centre, double radius) {
    QPainterPath path;
    path.addEllipse(centre, radius, radius);
    return path;
}

QPainterPath Shapes::line(QPointF from, QPointF to) {
    QPainterPath path(from);
    path.lineTo(to);
    return path;
}

} // namespace tolvane
