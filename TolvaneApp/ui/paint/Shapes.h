#pragma once

#include <QPainterPath>
#include <QPointF>

namespace tolvane {

/** The plain paths drawings are made of, each a path of its own. */
namespace Shapes {

QPainterPath circle(QPointF centre, double radius);
QPainterPath line(QPointF from, QPointF to);

} // namespace Shapes
} // namespace tolvane
