/*
 * Draws the header's stage marks and the pulsing play mark as draw lists. Each stage mark strokes
 * one outline icon inset from its canvas, in lime when reached and in dimmed grey otherwise. The
 * play mark fills and strokes a triangle whose inset shrinks as the pulse rises.
 */
#include "ui/guide/GuideMarks.h"

#include "ui/style/Palette.h"

#include <cmath>
#include <numbers>

namespace tolvane {
namespace {

constexpr double markInset = 3;
const StrokeStyle markStroke{2, Qt::RoundCap, Qt::RoundJoin, 10, {}, 0};

void addCircle(QPainterPath& path, double left, double top, double diameter) {
    path.addEllipse(QRectF(left, top, diameter, diameter));
}

QPainterPath stageShape(GuideStage kind, const QRectF& r) {
    const double w = r.width(), h = r.height();
    QPainterPath path;
    switch (kind) {
    case GuideStage::pick:
        // Coordinates are fractions of the inset rectangle, so each icon scales with the mark's
        // side, while the corner radii stay fixed.
        path.addRoundedRect(QRectF(r.left(), r.top() + 0.2 * h, w, 0.6 * h), 3, 3);
        addCircle(path, r.left() + 0.12 * w, r.center().y() - 0.16 * h, 0.32 * h);
        addCircle(path, r.right() - 0.12 * w - 0.32 * h, r.center().y() - 0.16 * h, 0.32 * h);
        break;
    case GuideStage::plug: {
        const double midX = r.center().x();
        path.addRoundedRect(QRectF(midX - 0.2 * w, r.top() + 0.3 * h, 0.4 * w, 0.42 * h), 2, 2);
        // The two prongs rise from the plug body's top at 0.3 of the height to near the
        // rectangle's top, and the cable line runs from the body's bottom at 0.72 down to the
        // rectangle's bottom.
        for (const double prong : {-0.09, 0.09}) {
            path.moveTo(midX + prong * w, r.top() + 0.3 * h);
            path.lineTo(midX + prong * w, r.top() + 0.06 * h);
        }
        path.moveTo(midX, r.top() + 0.72 * h);
        path.lineTo(midX, r.bottom());
        break;
    }
    case GuideStage::play:
        path.moveTo(r.left() + 0.28 * w, r.top() + 0.12 * h);
        path.lineTo(r.right() - 0.12 * w, r.center().y());
        path.lineTo(r.left() + 0.28 * w, r.bottom() - 0.12 * h);
        path.closeSubpath();
        break;
    case GuideStage::level:
        path.addEllipse(r.adjusted(0.1 * w, 0.1 * h, -0.1 * w, -0.1 * h));
        path.moveTo(r.center());
        path.lineTo(r.center().x() + 0.2 * w, r.center().y() - 0.24 * h);
        break;
    }
    return path;
}

} // namespace

double GuideMarks::stageMarkSide(bool current) {
    return current ? 30 : 22;
}

DrawList GuideMarks::stageMark(GuideStage kind, bool reached, QSizeF size) {
    DrawList list;
    const QRectF r = QRectF(QPointF(0, 0), size).adjusted(markInset, markInset, -markInset, -markInset);
    // A side of 6 or less, twice the inset, leaves nothing to draw.
    if (!(r.width() > 0) || !(r.height() > 0))
        return list;
    list.items.push_back(DrawList::Stroke{stageShape(kind, r), markStroke,
                                          reached ? Palette::lime() : Palette::grey(), reached ? 1 : 0.55});
    return list;
}

double GuideMarks::playPulse(bool active, bool reduceMotion, double time) {
    if (!active || reduceMotion)
        return 0;
    // sin(4πt) has a period of 0.5 in time. Clamping the negative half to 0 and raising the rest
    // to the sixth power gives short flashes with rests between them; for example, t = 0.125 gives
    // 1.
    return std::pow(std::max(std::sin(4 * std::numbers::pi * time), 0.0), 6);
}

DrawList GuideMarks::playMark(double pulse, QSizeF size) {
    DrawList list;
    const double w = size.width(), h = size.height();
    // Example: for 40 by 40 the inset runs from 6.4 at pulse 0 down to 4 at pulse 1, so the
    // triangle grows as the pulse rises.
    const double dx = w * 0.06 * (1 - pulse) + 4, dy = h * 0.06 * (1 - pulse) + 4;
    const QRectF r = QRectF(0, 0, w, h).adjusted(dx, dy, -dx, -dy);
    if (!(r.width() > 0) || !(r.height() > 0))
        return list;
    QPainterPath triangle(r.topLeft());
    triangle.lineTo(r.right(), r.center().y());
    triangle.lineTo(r.bottomLeft());
    triangle.closeSubpath();
    list.items.push_back(DrawList::Fill{triangle, Palette::lime()});
    list.items.push_back(
        DrawList::Stroke{triangle, StrokeStyle{8, Qt::FlatCap, Qt::RoundJoin, 10, {}, 0}, Palette::lime()});
    return list;
}

} // namespace tolvane
