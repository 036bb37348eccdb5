#include "ui/paint/ContinuousRect.h"

#include <algorithm>

namespace tolvane {
namespace {

// A corner starts 1.28 radii from its vertex; its handles reach to 0.26 radii from it, which
// keeps the curve as deep as a circular corner of the same radius while easing its ends.
constexpr double reach = 1.28;
constexpr double handle = 0.26;

} // namespace

QPainterPath continuousRoundedRect(const QRectF& rect, double radius) {
    QPainterPath path;
    const double r = std::clamp(radius, 0.0, std::min(rect.width(), rect.height()) / 2);
    if (r <= 0) {
        path.addRect(rect);
        return path;
    }
    const double e = std::min(reach * r, std::min(rect.width(), rect.height()) / 2);
    const double h = handle * r;
    const double l = rect.left(), t = rect.top(), rt = rect.right(), b = rect.bottom();
    path.moveTo(l + e, t);
    path.lineTo(rt - e, t);
    path.cubicTo(rt - h, t, rt, t + h, rt, t + e);
    path.lineTo(rt, b - e);
    path.cubicTo(rt, b - h, rt - h, b, rt - e, b);
    path.lineTo(l + e, b);
    path.cubicTo(l + h, b, l, b - h, l, b - e);
    path.lineTo(l, t + e);
    path.cubicTo(l, t + h, l + h, t, l + e, t);
    path.closeSubpath();
    return path;
}

} // namespace tolvane
