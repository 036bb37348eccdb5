/*
 * Lays arcs given in screen-clockwise degrees onto Qt's counter-clockwise angles, starting the
 * subpath at the arc's own first point.
 */
#include "ui/guide/ArcPath.h"

#include <QRectF>

namespace tolvane {

void addArc(QPainterPath& path, QPointF centre, double radius, double fromDegrees, double toDegrees) {
    const QRectF circle(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius);
    // Qt's angles grow counter-clockwise on the screen.
    path.arcMoveTo(circle, -fromDegrees);
    // Negating the start and the sweep turns the direction: 0 to 90 becomes Qt's start 0 with
    // sweep -90, a quarter turn from three o'clock down to six.
    path.arcTo(circle, -fromDegrees, -(toDegrees - fromDegrees));
}

QPainterPath arcPath(QPointF centre, double radius, double fromDegrees, double toDegrees) {
    QPainterPath path;
    addArc(path, centre, radius, fromDegrees, toDegrees);
    return path;
}

} // namespace tolvane
