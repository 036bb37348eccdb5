#pragma once

#include <QPainterPath>
#include <QRectF>

namespace tolvane {

/**
    A rounded rectangle whose corners ease into the straight edges (continuous curvature) instead
    of meeting them with a circular arc: each corner begins a little further along its edges than
    `radius` and bends more gently at first. `radius` is clamped to half the shorter side. Pure.
*/
QPainterPath continuousRoundedRect(const QRectF& rect, double radius);

} // namespace tolvane
