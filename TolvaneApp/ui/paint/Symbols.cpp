/*
 * Draws each symbol from marks laid out in a unit square. marks() turns a symbol into filled areas
 * or stroked lines, and paint() maps that square onto the largest square centred in the box. It
 * then fills the areas, or strokes the lines with round caps and joins at a tenth of the side, all
 * in one colour. A symbol with no case in marks() gives no marks and draws nothing.
 */
#include "ui/paint/Symbols.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <initializer_list>
#include <vector>

namespace tolvane {
namespace {

/** Part of a symbol in the unit square: a filled area, or a line stroked at the symbol's weight. */
struct Mark {
    QPainterPath path;
    bool filled = false;
};

// Pen width in unit-square units: after paint() scales by the side, a 20-pixel square strokes 2
// pixels wide.
constexpr double lineWeight = 0.1;

// Needs at least one point, since begin() is dereferenced; a single point gives a path that only
// moves there.
Mark line(std::initializer_list<QPointF> points, bool closed = false) {
    QPainterPath path(*points.begin());
    for (auto point = points.begin() + 1; point != points.end(); ++point)
        path.lineTo(*point);
    if (closed)
        path.closeSubpath();
    return {path};
}

// The same outline as line(), closed and marked filled, so paint() fills it and draws no pen.
Mark shape(std::initializer_list<QPointF> points) {
    Mark mark = line(points, true);
    mark.filled = true;
    return mark;
}

QPainterPath circlePath(double x, double y, double radius) {
    QPainterPath path;
    path.addEllipse(QPointF(x, y), radius, radius);
    return path;
}

Mark ring(double radius) {
    return {circlePath(0.5, 0.5, radius)};
}

Mark dot(double x, double y, double radius) {
    return {circlePath(x, y, radius), true};
}

// Corners are rounded by a fifth of the width: the 0.17-wide pause bars get a radius of 0.034.
Mark bar(double x, double y, double width, double height) {
    QPainterPath path;
    path.addRoundedRect(QRectF(x, y, width, height), width * 0.2, width * 0.2);
    return {path, true};
}

// Coordinates run from 0 to 1 rightwards and downwards, as the painter's y axis does.
std::vector<Mark> marks(Symbol symbol) {
    switch (symbol) {
    case Symbol::arrowRight:
        return {line({{0.15, 0.5}, {0.85, 0.5}}), line({{0.55, 0.2}, {0.85, 0.5}, {0.55, 0.8}})};
    case Symbol::checkmark:
        return {line({{0.18, 0.54}, {0.4, 0.76}, {0.84, 0.26}})};
    case Symbol::chevronLeft:
        return {line({{0.64, 0.14}, {0.3, 0.5}, {0.64, 0.86}})};
    case Symbol::chevronUpChevronDown:
        return {line({{0.32, 0.4}, {0.5, 0.2}, {0.68, 0.4}}), line({{0.32, 0.6}, {0.5, 0.8}, {0.68, 0.6}})};
    case Symbol::ellipsis:
        return {dot(0.2, 0.5, 0.085), dot(0.5, 0.5, 0.085), dot(0.8, 0.5, 0.085)};
    case Symbol::exclamationmark:
        return {line({{0.5, 0.14}, {0.5, 0.6}}), dot(0.5, 0.82, 0.07)};
    case Symbol::exclamationmarkCircle:
        return {ring(0.42), line({{0.5, 0.27}, {0.5, 0.55}}), dot(0.5, 0.72, 0.055)};
    case Symbol::folder:
        return {line({{0.1, 0.25}, {0.4, 0.25}, {0.48, 0.34}, {0.9, 0.34}, {0.9, 0.8}, {0.1, 0.8}}, true)};
    case Symbol::pauseFill:
        return {bar(0.24, 0.14, 0.17, 0.72), bar(0.59, 0.14, 0.17, 0.72)};
    case Symbol::playFill:
        return {shape({{0.24, 0.12}, {0.86, 0.5}, {0.24, 0.88}})};
    case Symbol::recordCircle:
        return {ring(0.42), dot(0.5, 0.5, 0.22)};
    case Symbol::squareAndArrowUp:
        return {line({{0.32, 0.4}, {0.2, 0.4}, {0.2, 0.9}, {0.8, 0.9}, {0.8, 0.4}, {0.68, 0.4}}),
                line({{0.5, 0.62}, {0.5, 0.08}}), line({{0.33, 0.25}, {0.5, 0.08}, {0.67, 0.25}})};
    // With the odd-even rule the square, lying wholly inside the disc, is left unfilled, so
    // whatever lies beneath shows through it.
    case Symbol::stopCircleFill: {
        // A disc with the stop square cut out of it.
        QPainterPath path = circlePath(0.5, 0.5, 0.45);
        path.addRect(QRectF(0.34, 0.34, 0.32, 0.32));
        path.setFillRule(Qt::OddEvenFill);
        return {{path, true}};
    }
    case Symbol::xmark:
        return {line({{0.22, 0.22}, {0.78, 0.78}}), line({{0.78, 0.22}, {0.22, 0.78}})};
    }
    // Reached only for a value outside the enum's cases; paint() then draws nothing.
    return {};
}

} // namespace

void Symbols::paint(QPainter& painter, Symbol symbol, const QRectF& box, const QColor& colour) {
    // The square fits the shorter side: a 30x20 box gives a side of 20.
    const double side = std::min(box.width(), box.height());
    // Written as a negation so that a NaN size is rejected too, not only zero and negative ones.
    if (!(side > 0))
        return;
    // save() and restore() leave the caller's pen, brush, transform and render hints as they were.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // Puts the unit square's corner at the fitted square's top-left, then scales so one unit is
    // `side` pixels: for a 30x20 box at the origin, a translation of (5, 0) and a scale of 20.
    painter.translate(box.center() - QPointF(side / 2, side / 2));
    painter.scale(side, side);
    const QPen pen(colour, lineWeight, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    for (const Mark& mark : marks(symbol)) {
        // Pen and brush are set for each mark, because one symbol can mix the two kinds
        // (exclamationmark is a stroked line plus a filled dot).
        if (mark.filled) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(colour);
        } else {
            painter.setPen(pen);
            painter.setBrush(Qt::NoBrush);
        }
        painter.drawPath(mark.path);
    }
    painter.restore();
}

} // namespace tolvane
