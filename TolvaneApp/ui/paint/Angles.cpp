#include "ui/paint/Angles.h"

#include <QRectF>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tolvane {

QPointF Angles::point(QPointF centre, double radius, double degrees) {
    const double radians = degrees * std::numbers::pi / 180.0;
    return centre + QPointF(radius * std::cos(radians), radius * std::sin(radians));
}

void Angles::addArc(QPainterPath& path, QPointF centre, double radius, double startDegrees,
                    double endDegrees) {
    const QRectF circle(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius);
    // Qt's own start point: one computed apart differs in the last bits, and the near-empty line
    // between the two makes a mitred stroke spike.
    if (path.elementCount() == 0)
        path.arcMoveTo(circle, -startDegrees);
    // Qt's angles grow counter-clockwise on the screen.
    path.arcTo(circle, -startDegrees, -(endDegrees - startDegrees));
}

QPainterPath Angles::arc(QPointF centre, double radius, double startDegrees, double endDegrees) {
    QPainterPath path;
    addArc(path, centre, radius, startDegrees, endDegrees);
    return path;
}

QConicalGradient Angles::conicGradient(QPointF centre, double startDegrees, const QGradientStops& stops) {
    // Qt's locations grow counter-clockwise from its start angle: a clockwise location t lies at
    // Qt's location 1 - t.
    QGradientStops mirrored;
    mirrored.reserve(stops.size());
    for (const auto& [location, colour] : stops)
        mirrored.append({1.0 - std::clamp(location, 0.0, 1.0), colour});
    // Reversed first, so stops that share a location keep their clockwise order.
    std::reverse(mirrored.begin(), mirrored.end());
    std::stable_sort(mirrored.begin(), mirrored.end(),
                     [](const QGradientStop& a, const QGradientStop& b) { return a.first < b.first; });
    QConicalGradient gradient(centre, -startDegrees);
    gradient.setStops(mirrored);
    return gradient;
}

} // namespace tolvane
