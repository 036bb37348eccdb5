/*
 * Draws flat pictures of audio gear and cable plugs into a DrawList, each shape placed by
 * fractions of its rectangle so the picture scales to any size. drawGear and drawPlug bundle the
 * list, a Frame for the rectangle and an accent ink into an Art, then hand it to one painter per
 * kind. gearPicture lays a row of gear out through GearRow and draws each slot. Items are appended
 * in order, so later shapes cover earlier ones. The lit flag picks a lime accent or a faded grey
 * one.
 */
#include "ui/guide/GearArt.h"

#include "ui/guide/GearRow.h"
#include "ui/paint/Angles.h"
#include "ui/paint/Shapes.h"
#include "ui/style/Palette.h"

#include <algorithm>
#include <cmath>

namespace tolvane {
namespace {

/** A colour at an opacity, as the gear art names its colours. */
struct Ink {
    QColor colour;
    // Opacity defaults to 1, so a colour alone in braces draws opaque.
    double opacity = 1;
};

Ink paper(double opacity) {
    return {Palette::chalk(), opacity};
}

/** The gear's rectangle with its fractional coordinates: P(a, b) and U(a0, b0, a1, b1). */
struct Frame {
    QRectF r;
    // The shorter side scales round parts such as wheels, knobs and radii, so they stay round in a
    // wide or tall rectangle.
    double m;

    explicit Frame(const QRectF& rect) : r(rect), m(std::min(rect.width(), rect.height())) {}
    // P(0, 0) is the top left and P(1, 1) the bottom right: in a 200 × 100 rectangle at the
    // origin, P(0.5, 0.25) is (100, 25).
    QPointF P(double a, double b) const { return {r.x() + a * r.width(), r.y() + b * r.height()}; }
    QRectF U(double a0, double b0, double a1, double b1) const { return QRectF(P(a0, b0), P(a1, b1)); }
};

/** The painter of one picture: the list, the frame and the accent. */
struct Art {
    // The list is held by reference, so every painter appends to the caller's list.
    DrawList& list;
    Frame f;
    Ink accent;

    void fill(const QPainterPath& path, const Ink& ink) const {
        list.items.push_back(DrawList::Fill{path, ink.colour, ink.opacity});
    }
    void stroke(const QPainterPath& path, const StrokeStyle& style, const Ink& ink) const {
        list.items.push_back(DrawList::Stroke{path, style, ink.colour, ink.opacity});
    }
    /** A stroke given by its width only: butt caps. */
    void stroke(const QPainterPath& path, double width, const Ink& ink) const {
        stroke(path, StrokeStyle{width}, ink);
    }
    /** A stroke with a full style: round caps, miter joins. */
    void strokeRound(const QPainterPath& path, double width, const Ink& ink) const {
        stroke(path, StrokeStyle{width, Qt::RoundCap, Qt::MiterJoin}, ink);
    }
};

QPainterPath rounded(const QRectF& rect, double radius) {
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    return path;
}

QPainterPath plain(const QRectF& rect) {
    QPainterPath path;
    path.addRect(rect);
    return path;
}

using Shapes::circle;
using Shapes::line;

// The body is filled first, then its outline is stroked with a gradient from faint white at the
// top left to dark at the bottom right, giving one lit edge and one shaded.
void bevelBody(const Art& art, const QRectF& rect, double radius, const QColor& colour) {
    const QPainterPath body = rounded(rect, radius);
    art.fill(body, {colour});
    QColor light = Qt::white, dark = Qt::black;
    light.setAlphaF(0.2f);
    dark.setAlphaF(0.55f);
    art.list.items.push_back(
        DrawList::Stroke{body, StrokeStyle{1}, light, 1,
                         LinearGradient{rect.topLeft(), rect.bottomRight(), {{0.0, light}, {1.0, dark}}}});
}

// A dark well, an accent ring at 0.78 of the radius no thinner than 1.2 pixels, and a raised hub
// of 0.3 of the radius on top.
void jogWheel(const Art& art, QPointF centre, double r) {
    art.fill(circle(centre, r), {GearArt::wellColour()});
    art.stroke(circle(centre, 0.78 * r), std::max(0.09 * r, 1.2), art.accent);
    art.fill(circle(centre, 0.3 * r), {GearArt::raisedColour()});
}

void gearScreen(const Art& art, const QRectF& rect) {
    art.fill(rounded(rect, 0.08 * std::min(rect.width(), rect.height())), {GearArt::wellColour()});
    // One bar per 3.5 pixels of width, at least six: 35 pixels gives 10 bars. The floor of six
    // also keeps n - 1 from being zero in the spacing below.
    const int n = std::max(int(std::floor(rect.width() / 3.5)), 6);
    QPainterPath bars;
    for (int i = 0; i < n; ++i) {
        // Bars run from 8% to 92% of the width, the first and last on those edges.
        const double x = rect.left() + rect.width() * (0.08 + 0.84 * i / (n - 1));
        // The sine and cosine product gives a fixed, uneven pattern: each half-height lies between
        // 10% and 36% of the screen's height, the same on every draw.
        const double a = rect.height() * (0.1 + 0.26 * std::abs(std::sin(1.7 * i) * std::cos(0.45 * i)));
        bars.moveTo(x, rect.center().y() - a);
        bars.lineTo(x, rect.center().y() + a);
    }
    art.strokeRound(bars, 1.3, art.accent);
}

void knob(const Art& art, QPointF centre, double r, double angle) {
    art.fill(circle(centre, r), {GearArt::raisedColour()});
    // The angle is in radians clockwise from straight up. Sine gives x, and negative cosine gives
    // y because screen y grows downward, so angle 0 points the line to twelve o'clock.
    const QPointF tip = centre + QPointF(0.85 * r * std::sin(angle), -0.85 * r * std::cos(angle));
    art.stroke(line(centre, tip), std::max(0.22 * r, 1.0), paper(0.8));
}

void fader(const Art& art, double x, double top, double bottom, double w, double t) {
    art.stroke(line({x, top}, {x, bottom}), std::max(0.22 * w, 1.5), {GearArt::wellColour()});
    // t runs from 0 at the top of the slot to 1 at the bottom; the cap is w wide and 0.56 w high,
    // centred on that point.
    const double y = top + t * (bottom - top);
    art.fill(rounded(QRectF(x - w / 2, y - 0.28 * w, w, 0.56 * w), 1.5), paper(0.75));
}

void padRow(const Art& art, double a0, double a1, double b) {
    // Each of the four pads takes 72% of a quarter of the row's width, leaving the rest as gaps.
    const double s = 0.72 * (a1 - a0) * art.f.r.width() / 4;
    for (int k = 0; k < 4; ++k) {
        const QPointF c = art.f.P(a0 + (a1 - a0) * (k + 0.5) / 4, b);
        art.fill(rounded(QRectF(c.x() - s / 2, c.y() - s / 2, s, s), 0.2 * s), {GearArt::raisedColour()});
    }
}

void mixerStrip(const Art& art, double a0, double a1, double top) {
    const Frame& f = art.f;
    const double span = a1 - a0;
    const double positions[] = {0.25, 0.6};
    for (int channel = 0; channel < 2; ++channel) {
        // Two channels at 27% and 73% of the strip. Each has three knobs stepping 0.105 down from
        // the top, turned -0.9, 0.1 and 1.1 radians, and a fader below them.
        const double cx = a0 + (channel == 0 ? 0.27 : 0.73) * span;
        for (int k = 0; k < 3; ++k)
            knob(art, f.P(cx, top + 0.105 * k), 0.036 * f.m, k - 0.9);
        // The fader slot runs from 0.33 below the knobs' top to 78% of the height; the two caps
        // sit a quarter and six tenths of the way down.
        fader(art, f.P(cx, 0).x(), f.P(0, top + 0.33).y(), f.P(0, 0.78).y(), 0.085 * f.m, positions[channel]);
    }
    // The crossfader at 88% of the height, spanning the strip's middle 60%, with its cap at the
    // centre.
    art.stroke(line(f.P(a0 + 0.2 * span, 0.88), f.P(a0 + 0.8 * span, 0.88)), std::max(0.02 * f.m, 1.5),
               {GearArt::wellColour()});
    const QPointF c = f.P((a0 + a1) / 2, 0.88);
    art.fill(rounded(QRectF(c.x() - 0.025 * f.m, c.y() - 0.04 * f.m, 0.05 * f.m, 0.08 * f.m), 1.5),
             paper(0.75));
}

// Controller and standalone share one body. The standalone adds a screen at the top middle and
// pushes the mixer strip down from 0.14 to 0.3 to make room.
void controllerOrStandalone(const Art& art, bool standalone) {
    const Frame& f = art.f;
    bevelBody(art, f.r, 0.07 * f.m, Palette::panel());
    if (standalone)
        gearScreen(art, f.U(0.36, 0.07, 0.64, 0.25));
    jogWheel(art, f.P(0.19, 0.42), 0.27 * f.m);
    jogWheel(art, f.P(0.81, 0.42), 0.27 * f.m);
    padRow(art, 0.05, 0.33, 0.86);
    padRow(art, 0.67, 0.95, 0.86);
    mixerStrip(art, 0.37, 0.63, standalone ? 0.3 : 0.14);
}

void tablet(const Art& art) {
    const Frame& f = art.f;
    bevelBody(art, f.r, 0.09 * f.m, Palette::panel());
    const double inset = 0.06 * f.m;
    const QRectF face = f.r.adjusted(inset, inset, -inset, -inset);
    art.fill(rounded(face, 0.05 * f.m), {GearArt::wellColour()});
    const double x = face.x(), y = face.y(), w = face.width(), h = face.height();
    jogWheel(art, {x + 0.25 * w, y + 0.62 * h}, 0.26 * h);
    jogWheel(art, {x + 0.75 * w, y + 0.62 * h}, 0.26 * h);
    gearScreen(art, QRectF(x + 0.06 * w, y + 0.06 * h, 0.88 * w, 0.24 * h));
}

void players(const Art& art, bool lit) {
    const Frame& f = art.f;
    const double Y = f.r.y(), H = f.r.height();
    // Two units, each 47% of the width, with a 6% gap between them.
    for (const QRectF& unit : {f.U(0, 0, 0.47, 1), f.U(0.53, 0, 1, 1)}) {
        const double x = unit.x(), w = unit.width();
        bevelBody(art, unit, 0.06 * f.m, Palette::panel());
        gearScreen(art, QRectF(x + 0.16 * w, Y + 0.07 * H, 0.68 * w, 0.25 * H));
        jogWheel(art, {x + 0.5 * w, Y + 0.66 * H}, 0.33 * w);
        // Only the lower light of each unit takes lime when lit; the upper one always stays
        // raised.
        art.fill(circle({x + 0.12 * w, Y + 0.9 * H}, 0.05 * w),
                 {lit ? Palette::lime() : GearArt::raisedColour()});
        art.fill(circle({x + 0.12 * w, Y + 0.76 * H}, 0.05 * w), {GearArt::raisedColour()});
    }
}

void mixer(const Art& art) {
    const Frame& f = art.f;
    bevelBody(art, f.r, 0.07 * f.m, Palette::panel());
    const double positions[] = {0.2, 0.55, 0.8, 0.35};
    for (int c = 0; c < 4; ++c) {
        // Four channels spaced 0.226 apart, from 16% to 83.8% of the width.
        const double cx = 0.16 + 0.226 * c;
        for (int k = 0; k < 3; ++k)
            knob(art, f.P(cx, 0.1 + 0.11 * k), 0.05 * f.m, (c + k) - 1.4);
        fader(art, f.P(cx, 0).x(), f.P(0, 0.46).y(), f.P(0, 0.8).y(), 0.12 * f.m, positions[c]);
        // Five lights stack upward from 78% of the height in steps of 0.05 m beside each fader.
        // The lower three take the accent and the upper two stay raised.
        for (int k = 0; k < 5; ++k) {
            const QRectF light(f.r.x() + cx * f.r.width() + 0.075 * f.m,
                               f.r.y() + 0.78 * f.r.height() - 0.05 * f.m * k, 0.025 * f.m, 0.03 * f.m);
            art.fill(plain(light), k < 3 ? art.accent : Ink{GearArt::raisedColour()});
        }
    }
    art.stroke(line(f.P(0.3, 0.92), f.P(0.7, 0.92)), std::max(0.025 * f.m, 1.5), {GearArt::wellColour()});
}

void turntable(const Art& art) {
    const Frame& f = art.f;
    bevelBody(art, f.r, 0.06 * f.m, Palette::panel());
    // The platter sits left of centre at 42% of the width, leaving room on the right for the arm
    // and pitch fader.
    const QPointF C = f.P(0.42, 0.5);
    const double R = 0.42 * f.m;
    art.fill(circle(C, R), {GearArt::wellColour()});
    for (const double groove : {0.53, 0.66, 0.79, 0.92})
        art.stroke(circle(C, groove * R), 0.6, {Qt::white, 0.07});
    art.fill(circle(C, 0.3 * R), art.accent);
    art.fill(circle(C, 0.045 * R), {GearArt::wellColour()});
    // The arm runs from its pivot at the top right down toward the platter; the pivot's disc is
    // drawn after it and covers its end.
    art.stroke(line(f.P(0.88, 0.16), f.P(0.7, 0.62)), std::max(0.022 * f.m, 1.5), paper(0.7));
    art.fill(circle(f.P(0.88, 0.16), 0.055 * f.m), {GearArt::raisedColour()});
    fader(art, f.P(0.92, 0).x(), f.P(0, 0.5).y(), f.P(0, 0.9).y(), 0.09 * f.m, 0.5);
    art.fill(rounded(f.U(0.04, 0.8, 0.16, 0.93), 2), {GearArt::raisedColour()});
}

void interface(const Art& art) {
    const Frame& f = art.f;
    bevelBody(art, f.r, 0.1 * f.m, Palette::panel());
    for (const double a : {0.17, 0.4}) {
        art.fill(circle(f.P(a, 0.5), 0.19 * f.m), {GearArt::wellColour()});
        art.stroke(circle(f.P(a, 0.5), 0.12 * f.m), std::max(0.035 * f.m, 1.2), art.accent);
    }
    knob(art, f.P(0.63, 0.5), 0.15 * f.m, 0.4);
    knob(art, f.P(0.85, 0.5), 0.2 * f.m, -0.9);
}

void synths(const Art& art) {
    const Frame& f = art.f;
    bevelBody(art, f.r, 0.06 * f.m, Palette::panel());
    for (int k = 0; k < 7; ++k)
        knob(art, f.P(0.09 + 0.096 * k, 0.2), 0.055 * f.m, 0.8 * k - 2);
    gearScreen(art, f.U(0.76, 0.09, 0.95, 0.32));
    const QRectF K = f.U(0.05, 0.42, 0.95, 0.92);
    art.fill(rounded(K, 2), paper(0.82));
    // Thirteen dividers make fourteen white keys, two octaves.
    for (int k = 1; k <= 13; ++k) {
        const double x = K.x() + K.width() * k / 14;
        art.stroke(line({x, K.top()}, {x, K.bottom()}), 0.8, {GearArt::wellColour()});
        // Two octaves from C: no black key between E and F or B and C.
        if (k != 3 && k != 7 && k != 10)
            art.fill(plain(QRectF(x - 0.021 * K.width(), K.y(), 0.042 * K.width(), 0.58 * K.height())),
                     {GearArt::wellColour()});
    }
}

void computer(const Art& art, bool withApp) {
    const Frame& f = art.f;
    // The lid takes the top 86% and the base the bottom tenth, a trapezoid narrowing by 4% at each
    // side.
    const QRectF lid = f.U(0.09, 0, 0.91, 0.86);
    bevelBody(art, lid, 0.05 * f.m, Palette::panel());
    const double inset = 0.035 * f.m;
    const QRectF D = lid.adjusted(inset, inset, -inset, -inset);
    art.fill(rounded(D, 0.03 * f.m), {GearArt::wellColour()});
    QPainterPath base(f.P(0, 0.9));
    base.lineTo(f.P(1, 0.9));
    base.lineTo(f.P(0.96, 1));
    base.lineTo(f.P(0.04, 1));
    base.closeSubpath();
    art.fill(base, {GearArt::raisedColour()});

    // With the app shown, the disc moves to 74% of the display and shrinks to make room for the
    // app panel on the left.
    const QPointF disc = withApp ? QPointF(D.x() + 0.74 * D.width(), D.center().y()) : D.center();
    const double rho = (withApp ? 0.27 : 0.33) * D.height();
    // Two gaps of 20 degrees: straight below the centre and around 310 degrees.
    QPainterPath ring;
    ring.addPath(Angles::arc(disc, rho, 100, 300));
    ring.addPath(Angles::arc(disc, rho, 80, -40));
    art.stroke(ring, StrokeStyle{std::max(0.2 * rho, 1.5), Qt::FlatCap, Qt::MiterJoin, 10, {2.2, 1.4}},
               art.accent);
    art.fill(circle(disc, 0.5 * rho), art.accent);
    art.fill(circle(disc, 0.27 * rho), {GearArt::wellColour()});
    if (!withApp)
        return;

    // The app panel on the display's left holds two rings and a bar; a dotted accent line joins it
    // to the disc, from 2 pixels right of the panel to 3 pixels short of the ring.
    const QRectF A(D.x() + 0.07 * D.width(), D.y() + 0.2 * D.height(), 0.38 * D.width(), 0.6 * D.height());
    art.fill(rounded(A, 3), {Palette::panel()});
    for (const double a : {0.27, 0.73})
        art.stroke(circle({A.x() + a * A.width(), A.center().y() + 0.12 * A.height()}, 0.17 * A.width()), 1.5,
                   paper(0.7));
    const double barY = A.y() + 0.17 * A.height();
    art.stroke(line({A.x() + 0.12 * A.width(), barY}, {A.right() - 0.12 * A.width(), barY}), 1.5, paper(0.7));
    art.stroke(line({A.right() + 2, A.center().y()}, {disc.x() - rho - 3, A.center().y()}),
               StrokeStyle{1.6, Qt::RoundCap, Qt::MiterJoin, 10, {1, 4}}, art.accent);
}

void plugCable(const Art& art, double x, double y) {
    const Frame& f = art.f;
    QPainterPath cable(f.P(x, y));
    // Each cable drops from its plug, bends toward the middle and leaves at the bottom centre, so
    // the cables of a pair meet at one point.
    cable.cubicTo(f.P(x, 0.95), f.P(0.5, 0.85), f.P(0.5, 1));
    art.strokeRound(cable, std::max(0.035 * f.r.width(), 2.0), {Palette::lime()});
}

void usbPlug(const Art& art) {
    const Frame& f = art.f;
    plugCable(art, 0.5, 0.74);
    art.fill(rounded(f.U(0.2, 0.05, 0.8, 0.36), 3), {GearArt::metalColour()});
    art.fill(plain(f.U(0.32, 0.14, 0.44, 0.22)), {GearArt::wellColour()});
    art.fill(plain(f.U(0.56, 0.14, 0.68, 0.22)), {GearArt::wellColour()});
    bevelBody(art, f.U(0.06, 0.34, 0.94, 0.78), 5, GearArt::raisedColour());
}

void rcaPair(const Art& art) {
    const Frame& f = art.f;
    const std::pair<double, QColor> plugs[] = {{0.21, Palette::red()}, {0.79, Palette::chalk()}};
    for (const auto& [x, band] : plugs) {
        plugCable(art, x, 0.7);
        art.fill(rounded(f.U(x - 0.06, 0.04, x + 0.06, 0.3), 2), {GearArt::metalColour()});
        art.fill(rounded(f.U(x - 0.16, 0.2, x + 0.16, 0.4), 3), {GearArt::metalColour(), 0.8});
        bevelBody(art, f.U(x - 0.2, 0.38, x + 0.2, 0.74), 4, GearArt::raisedColour());
        // A coloured band across each body tells the two plugs apart.
        art.fill(plain(f.U(x - 0.2, 0.44, x + 0.2, 0.5)), {band});
    }
}

void trsPair(const Art& art) {
    const Frame& f = art.f;
    for (const double x : {0.2, 0.8}) {
        plugCable(art, x, 0.74);
        art.fill(rounded(f.U(x - 0.07, 0.02, x + 0.07, 0.4), 3), {GearArt::metalColour()});
        art.fill(plain(f.U(x - 0.07, 0.13, x + 0.07, 0.155)), {GearArt::wellColour()});
        art.fill(plain(f.U(x - 0.07, 0.22, x + 0.07, 0.245)), {GearArt::wellColour()});
        bevelBody(art, f.U(x - 0.18, 0.38, x + 0.18, 0.78), 4, GearArt::raisedColour());
    }
}

// A rectangle with no width or height, or a negative one, fails this check, and both draw
// functions then add nothing.
bool hasArea(const QRectF& rect) {
    return rect.width() > 0 && rect.height() > 0;
}

} // namespace

const QColor& GearArt::wellColour() {
    // Each colour is built once on first call and returned by reference to the same static object.
    static const QColor colour = QColor::fromRgbF(0.03f, 0.036f, 0.03f);
    return colour;
}

const QColor& GearArt::raisedColour() {
    static const QColor colour = QColor::fromRgbF(0.2f, 0.225f, 0.2f);
    return colour;
}

const QColor& GearArt::metalColour() {
    static const QColor colour = QColor::fromRgbF(0.68f, 0.71f, 0.68f);
    return colour;
}

void GearArt::drawGear(DrawList& list, Rig::Gear gear, const QRectF& rect, bool lit) {
    if (!hasArea(rect))
        return;
    // Unlit gear takes a grey accent at 0.7 opacity, lit gear full lime.
    const Art art{list, Frame(rect), lit ? Ink{Palette::lime()} : Ink{Palette::grey(), 0.7}};
    switch (gear) {
    case Rig::Gear::controller:
    case Rig::Gear::standalone:
        controllerOrStandalone(art, gear == Rig::Gear::standalone);
        break;
    case Rig::Gear::tablet:
        tablet(art);
        break;
    case Rig::Gear::players:
        players(art, lit);
        break;
    case Rig::Gear::mixer:
        mixer(art);
        break;
    case Rig::Gear::turntable:
        turntable(art);
        break;
    case Rig::Gear::interface:
        interface(art);
        break;
    case Rig::Gear::synths:
        synths(art);
        break;
    case Rig::Gear::mac:
    case Rig::Gear::macWithApp:
        computer(art, gear == Rig::Gear::macWithApp);
        break;
    }
}

void GearArt::drawPlug(DrawList& list, Rig::Plug plug, const QRectF& rect) {
    if (!hasArea(rect))
        return;
    // Plugs get an empty accent: their painters use only fixed colours.
    const Art art{list, Frame(rect), {}};
    switch (plug) {
    case Rig::Plug::usb:
        usbPlug(art);
        break;
    case Rig::Plug::rca:
        rcaPair(art);
        break;
    case Rig::Plug::trs:
        trsPair(art);
        break;
    }
}

DrawList GearArt::gearPicture(const std::vector<Rig::Gear>& gear, bool lit, QSizeF size) {
    DrawList list;
    // Slots are drawn in the order GearRow::layout returns them, so a later slot covers an earlier
    // one where they overlap.
    for (const auto& slot : GearRow::layout(gear, size))
        drawGear(list, slot.gear, slot.rect, lit);
    return list;
}

} // namespace tolvane
