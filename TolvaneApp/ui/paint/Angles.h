#pragma once

#include <QConicalGradient>
#include <QPainterPath>
#include <QPointF>

namespace tolvane {

/**
    Angles as the views state them: degrees growing clockwise on the screen from the positive x
    axis, with y growing downwards. Qt counts the other way round; these helpers are the one place
    that turns one into the other. Plain functions of their arguments.
*/
namespace Angles {

/** The point at `degrees` on the circle about `centre`. */
QPointF point(QPointF centre, double radius, double degrees);

/**
    Adds the arc from `startDegrees` to `endDegrees` along the circle, at most one turn: clockwise
    when the end is the larger angle, counter-clockwise otherwise. An empty path begins at the
    arc's start; otherwise a straight line joins the current point to it.
*/
void addArc(QPainterPath& path, QPointF centre, double radius, double startDegrees, double endDegrees);
/** A path of that arc alone, beginning at the arc's start. */
QPainterPath arc(QPointF centre, double radius, double startDegrees, double endDegrees);

/**
    A conic gradient about `centre` whose locations (0 to 1, a fraction of the turn) grow clockwise
    from `startDegrees`.
*/
QConicalGradient conicGradient(QPointF centre, double startDegrees, const QGradientStops& stops);

} // namespace Angles
} // namespace tolvane
