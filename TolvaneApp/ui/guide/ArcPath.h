#pragma once

#include <QPainterPath>
#include <QPointF>

namespace tolvane {

/**
    Adds the arc about `centre` from `fromDegrees` to `toDegrees` (clockwise on the screen when the
    end is the larger angle), starting a new subpath exactly where Qt starts the arc. A move to a
    point computed apart lands a hair off it, and the hairline that joins the two then grows a
    miter spike as long as ten stroke widths.
*/
void addArc(QPainterPath& path, QPointF centre, double radius, double fromDegrees, double toDegrees);

/** A path of that arc alone. */
QPainterPath arcPath(QPointF centre, double radius, double fromDegrees, double toDegrees);

} // namespace tolvane
