/*
 * Draws the application icon as a DrawList in which every coordinate is a fraction of one size s,
 * so one drawing serves any pixel size. render paints it into a square transparent image, and the
 * widget paints it at its width. Painting order: the shadowed rounded plate and its edge, a dark
 * disc, the ring of level lights, the record with its grooves and highlights, the label and
 * spindle, and finally the tone arm in its own shadowed layer.
 */
#include "ui/snapshot/IconArt.h"

#include "ui/paint/Angles.h"
#include "ui/paint/ContinuousRect.h"
#include "ui/paint/Shapes.h"
#include "ui/style/Palette.h"

#include <QPainter>

#include <cmath>
#include <numbers>

namespace tolvane {
namespace {

// Components run from 0 to 1.
QColor rgb(double r, double g, double b, double alpha = 1) {
    return QColor::fromRgbF(static_cast<float>(r), static_cast<float>(g), static_cast<float>(b),
                            static_cast<float>(alpha));
}
QColor grey(double level) {
    return rgb(level, level, level);
}
QColor white(double alpha) {
    return rgb(1, 1, 1, alpha);
}
QColor black(double alpha) {
    return rgb(0, 0, 0, alpha);
}

using Shapes::circle;

/** The light's colour by its place on a side: green, then lime, then amber at the top. */
const QColor& segmentColour(int k) {
    // Of the 16 positions, 0 to 9 are green, 10 to 13 lime and 14 and 15 amber.
    return k <= 9 ? Palette::green() : k <= 13 ? Palette::lime() : Palette::amber();
}

/**
    An arc stroked `width` wide with flat ends, filled as the band it covers: Qt's stroker spikes
    at the zero-length line that begins an arc on a wide pen.
*/
QPainterPath band(QPointF centre, double radius, double width, double from, double to) {
    // The outer arc runs from `from` to `to` and the inner arc runs back, so closing the path
    // gives a band `width` wide centred on `radius`.
    QPainterPath path;
    Angles::addArc(path, centre, radius + width / 2, from, to);
    Angles::addArc(path, centre, radius - width / 2, to, from);
    path.closeSubpath();
    return path;
}

void addLevelRing(DrawList& list, QPointF c, double s) {
    constexpr int segments = 16;
    // Each side: its starting angle, which way it climbs, and how many of its lights are lit.
    struct Side {
        double from;
        double direction;
        int lit;
    };
    // The two sides mirror each other about 90 degrees: one starts at 98 and climbs, the other
    // starts at 82 and descends, and each sweeps 164 degrees, so the first spans 98 to 262.
    // Lighting 12 lights on one side and 11 on the other gives them different levels.
    for (const Side side : {Side{98, 1, 12}, Side{82, -1, 11}}) {
        for (int k = 0; k < segments; ++k) {
            // Each segment's share is 164/16 = 10.25 degrees, and each stops 164 × 0.014 ≈ 2.3
            // degrees short of the next to leave a gap, so k = 0 covers 0 to about 7.95.
            const double a0 = 164.0 * k / segments;
            const double a1 = 164.0 * ((k + 1.0) / segments - 0.014);
            const auto segment = band(c, 0.292 * s, 0.042 * s, side.from + side.direction * a0,
                                      side.from + side.direction * a1);
            // Lit lights get a value of 1.0 and the others 0.2.
            list.items.push_back(DrawList::Fill{segment, segmentColour(k), k < side.lit ? 1.0 : 0.2});
        }
    }
}

void addToneArm(DrawList& list, double s) {
    const QPointF pivot(0.79 * s, 0.235 * s);
    const QPointF stylus(0.672 * s, 0.53 * s);
    const QColor metal = rgb(0.66, 0.7, 0.66);
    // The direction from pivot to stylus, used to turn the headshell along the arm.
    const double theta = std::atan2(stylus.y() - pivot.y(), stylus.x() - pivot.x());

    // One layer, so the arm casts one shadow as a whole.
    list.items.push_back(
        DrawList::BeginLayer{1, BlendMode::normal, Shadow{black(0.5), 0.006 * s, {0.006 * s, 0.01 * s}}});
    list.items.push_back(DrawList::Fill{circle(pivot, 0.046 * s), Palette::panel()});
    QPainterPath arm;
    arm.moveTo(pivot);
    arm.lineTo(stylus);
    list.items.push_back(
        DrawList::Stroke{arm, StrokeStyle{0.017 * s, Qt::RoundCap, Qt::MiterJoin, 10}, metal});
    QTransform headshell;
    headshell.translate(stylus.x(), stylus.y());
    // Qt rotates in degrees. Subtracting 90 turns the rectangle's +y axis to point from the pivot
    // toward the stylus, along the arm.
    headshell.rotate(theta * 180 / std::numbers::pi - 90);
    // After the rotation, the shell reaches 0.02s past the stylus and 0.06s back toward the pivot,
    // and it is 0.052s wide.
    const auto shell = continuousRoundedRect(QRectF(-0.026 * s, -0.06 * s, 0.052 * s, 0.08 * s), 0.01 * s);
    list.items.push_back(DrawList::Fill{headshell.map(shell), grey(0.24)});
    list.items.push_back(DrawList::EndLayer{});

    // Drawn after EndLayer, so this cap lies on top of the arm and outside its shadowed layer.
    list.items.push_back(DrawList::Fill{circle(pivot, 0.02 * s), metal});
}

} // namespace

IconArt::IconArt(QWidget* parent) : QWidget(parent) {
    // Lets the corners outside the rounded plate show through.
    setAttribute(Qt::WA_TranslucentBackground);
}

DrawList IconArt::draw(double s) {
    DrawList list;
    // The record's centre sits a little left of and below the middle.
    const QPointF c(0.47 * s, 0.53 * s);
    // The plate is inset 0.098s on each side; at s = 1024 it spans about 100 to 924.
    const QRectF r(0.098 * s, 0.098 * s, 0.804 * s, 0.804 * s);
    const auto plate = continuousRoundedRect(r, 0.18 * s);

    list.items.push_back(
        DrawList::BeginLayer{1, BlendMode::normal, Shadow{black(0.45), 0.012 * s, {0, 0.012 * s}}});
    list.items.push_back(DrawList::Fill{
        plate, LinearGradient{
                   r.topLeft(), r.bottomRight(), {{0, rgb(0.13, 0.15, 0.13)}, {1, rgb(0.03, 0.035, 0.03)}}}});
    list.items.push_back(DrawList::EndLayer{});
    list.items.push_back(
        DrawList::Stroke{plate, StrokeStyle{0.004 * s}, Qt::white, 1,
                         LinearGradient{r.topLeft(), r.bottomRight(), {{0, white(0.22)}, {1, black(0.4)}}}});

    list.items.push_back(DrawList::Fill{circle(c, 0.33 * s), rgb(0.015, 0.02, 0.015)});
    addLevelRing(list, c, s);
    list.items.push_back(DrawList::Fill{
        circle(c, 0.245 * s), RadialGradient{c, 0.1 * s, c, 0.245 * s, {{0, grey(0.13)}, {1, grey(0.04)}}}});
    // Seven grooves at radii from 0.15s to 0.228s, 0.013s apart, all inside the record's 0.245s.
    for (int groove = 0; groove < 7; ++groove)
        list.items.push_back(
            DrawList::Stroke{circle(c, (0.15 + 0.013 * groove) * s), StrokeStyle{0.0015 * s}, white(0.07)});
    // Two soft highlights half a turn apart, as light catches a record.
    list.items.push_back(DrawList::Fill{circle(c, 0.245 * s), ConicGradient{c,
                                                                            -128,
                                                                            {{0, white(0)},
                                                                             {0.055, white(0.22)},
                                                                             {0.13, white(0)},
                                                                             {0.5, white(0)},
                                                                             {0.555, white(0.12)},
                                                                             {0.63, white(0)},
                                                                             {1, white(0)}}}});
    // The label, a dark ring inside it and the red spindle, from largest to smallest.
    list.items.push_back(DrawList::Fill{circle(c, 0.128 * s), Palette::lime()});
    list.items.push_back(DrawList::Fill{circle(c, 0.07 * s), rgb(0.02, 0.024, 0.02)});
    list.items.push_back(DrawList::Fill{circle(c, 0.024 * s), Palette::red()});
    addToneArm(list, s);
    return list;
}

QImage IconArt::render(int size) {
    // The image starts transparent, so everything outside the plate stays clear.
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    draw(size).paint(painter);
    // Painting is ended before the image is returned.
    painter.end();
    return image;
}

void IconArt::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // Only the width sets the scale; a widget that is not square gets a drawing sized to its
    // width.
    draw(width()).paint(painter);
}

} // namespace tolvane
