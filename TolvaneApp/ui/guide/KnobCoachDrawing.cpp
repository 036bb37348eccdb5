/*
 * Draws the level coach's knob into a draw list sized to its canvas. The pieces are, in order: a
 * ring of gauge segments, a faint target zone arc just outside the ring with a brighter arc
 * showing how long the level has been held, a bevelled knob disc, and a pointer at the level's
 * angle. Last come chevrons around the knob, in the advice's tone. Segment angles, zone bounds and
 * chevrons all come from `KnobGauge`, so the drawing and the gauge's logic share one geometry.
 */
#include "ui/guide/KnobCoachDrawing.h"

#include "ui/guide/KnobGauge.h"
#include "ui/paint/Angles.h"
#include "ui/style/Palette.h"

#include <algorithm>
#include <cmath>

namespace tolvane {
namespace {

// Opacity of segments the level has not reached; lit segments draw fully opaque.
constexpr double unlitOpacity = 0.17;
const StrokeStyle zoneStroke{4, Qt::RoundCap, Qt::MiterJoin, 10};

} // namespace

DrawList KnobCoachDrawing::draw(double level, LevelAdvice advice, double held, double time, QSizeF size) {
    DrawList list;
    // Every length scales with the smaller side. For a 100 × 80 canvas, m = 80, so R = 35.2 and r
    // = 21.6, centred at (50, 40).
    const double m = std::min(size.width(), size.height());
    // The negated test also returns empty on a NaN side, not only on zero or negative sizes.
    if (!(m > 0))
        return list;
    const QPointF c(size.width() / 2, size.height() / 2);
    const double R = 0.44 * m, r = 0.27 * m;

    for (int i = 0; i < KnobGauge::segmentCount; ++i) {
        const bool lit = KnobGauge::segmentLit(i, level);
        // Lit segments are thicker as well as opaque: 0.05m against 0.032m, 4 against about 2.6 at
        // m = 80.
        list.items.push_back(
            DrawList::Stroke{Angles::arc(c, R, KnobGauge::degrees(KnobGauge::segmentStart(i)),
                                         KnobGauge::degrees(KnobGauge::segmentEnd(i))),
                             StrokeStyle{lit ? 0.05 * m : 0.032 * m}, colourOf(KnobGauge::segmentTone(i)),
                             lit ? 1 : unlitOpacity});
    }

    const double zoneFrom = KnobGauge::zoneStartDegrees(), zoneTo = KnobGauge::zoneEndDegrees();
    // Sits just beyond the segment ring: 38.8 at m = 80.
    const double zoneRadius = R + 0.045 * m;
    list.items.push_back(
        DrawList::Stroke{Angles::arc(c, zoneRadius, zoneFrom, zoneTo), zoneStroke, Palette::lime(), 0.3});
    // Locked fills the whole zone whatever `held` is. Otherwise `held` is clamped to 0–1, so 0.5
    // fills the zone up to its midpoint.
    const double progress = advice == LevelAdvice::locked ? 1 : std::clamp(held, 0.0, 1.0);
    if (progress > 0)
        list.items.push_back(
            DrawList::Stroke{Angles::arc(c, zoneRadius, zoneFrom, zoneFrom + (zoneTo - zoneFrom) * progress),
                             zoneStroke, Palette::lime()});

    QPainterPath knob;
    knob.addEllipse(c, r, r);
    list.items.push_back(DrawList::Fill{knob, Palette::panel()});
    list.items.push_back(DrawList::Stroke{
        knob, StrokeStyle{1.5}, QColor(), 1,
        LinearGradient{c - QPointF(r, r),
                       c + QPointF(r, r),
                       {{0.0, QColor::fromRgbF(1, 1, 1, 0.22f)}, {1.0, QColor::fromRgbF(0, 0, 0, 0.6f)}}}});

    // Shared by the pointer and the chevrons, so both change colour with the advice.
    const QColor& pointerColour = colourOf(LevelAdvices::look(advice).tone);
    const double theta = KnobGauge::degrees(KnobGauge::fraction(level));
    // The pointer runs along the level's angle from 0.35r to 0.86r, leaving the knob's centre and
    // rim clear.
    QPainterPath pointer(Angles::point(c, 0.35 * r, theta));
    pointer.lineTo(Angles::point(c, 0.86 * r, theta));
    list.items.push_back(
        DrawList::Stroke{pointer, StrokeStyle{0.022 * m, Qt::RoundCap, Qt::MiterJoin}, pointerColour});

    // Each chevron has its two arms at q ± 0.022m at `armDegrees` and its tip at q at
    // `tipDegrees`. It therefore points around the ring, and its opacity varies with `time` as the
    // gauge provides.
    const double q = r + 0.052 * m;
    for (const auto& chevron : KnobGauge::chevrons(advice, time)) {
        QPainterPath path(Angles::point(c, q - 0.022 * m, chevron.armDegrees));
        path.lineTo(Angles::point(c, q, chevron.tipDegrees));
        path.lineTo(Angles::point(c, q + 0.022 * m, chevron.armDegrees));
        list.items.push_back(DrawList::Stroke{path, StrokeStyle{3, Qt::RoundCap, Qt::RoundJoin},
                                              pointerColour, chevron.opacity});
    }
    return list;
}

} // namespace tolvane
