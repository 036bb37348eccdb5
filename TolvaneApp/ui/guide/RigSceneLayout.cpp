/*
 * Lays out one rig's path in a canvas and supplies the scene's motion. of() scales every gear by
 * one unit so all of them fit side by side with gaps of at least 96 pixels. It stands them on a
 * baseline at 60% of the height and hangs a sagging cubic between neighbouring ports. Cubic
 * evaluates and trims those curves, and RigSceneMotion turns scene time into the plug's progress
 * and the pulses. None of these functions keep state.
 */
#include "ui/guide/RigSceneLayout.h"

#include "ui/guide/GearMetrics.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tolvane {
namespace {

constexpr double minimumGap = 96;
constexpr double maxUnitShare = 0.44;
constexpr double baselineShare = 0.6;
constexpr double portDrop = 3;
constexpr double sagShare = 0.3;
constexpr double maxOffset = 39.6;
constexpr double labelDrop = 16;

QPointF lerp(QPointF a, QPointF b, double t) {
    return a + (b - a) * t;
}

// Approximates the arc length from 0 to t by summing 64 straight chords.
double lengthUpTo(const Cubic& curve, double t) {
    constexpr int steps = 64;
    double length = 0;
    QPointF last = curve.p0;
    for (int i = 1; i <= steps; ++i) {
        const QPointF next = curve.at(t * i / steps);
        length += std::hypot(next.x() - last.x(), next.y() - last.y());
        last = next;
    }
    return length;
}

CableState stateOf(const Rig& rig, std::size_t i, std::optional<std::int64_t> current, std::int64_t done) {
    // A current cable counts as current even when it is also below done or marked already.
    if (current && std::int64_t(i) == *current)
        return CableState::current;
    if (rig.path[i].already || std::int64_t(i) < done)
        return CableState::connected;
    return CableState::waiting;
}

} // namespace

QPointF Cubic::at(double t) const {
    const double s = 1 - t;
    return p0 * (s * s * s) + c1 * (3 * s * s * t) + c2 * (3 * s * t * t) + p3 * (t * t * t);
}

Cubic Cubic::leading(double fraction) const {
    // The negated test also catches NaN; both cases give a point at the start.
    if (!(fraction > 0))
        return {p0, p0, p0, p0};
    if (fraction >= 1)
        return *this;
    const double total = lengthUpTo(*this, 1);
    // The parameter whose part of the curve has the wanted length, by bisection.
    double low = 0, high = 1;
    // 30 halvings narrow t to within about a billionth. A zero-length curve skips the search and
    // uses the fraction as the parameter.
    for (int i = 0; i < 30 && total > 0; ++i) {
        const double middle = (low + high) / 2;
        (lengthUpTo(*this, middle) < fraction * total ? low : high) = middle;
    }
    const double t = total > 0 ? (low + high) / 2 : fraction;
    // de Casteljau: the first part of the curve split at t.
    const QPointF a = lerp(p0, c1, t), b = lerp(c1, c2, t), c = lerp(c2, p3, t);
    const QPointF d = lerp(a, b, t), e = lerp(b, c, t);
    // The control points a and d with the split point describe exactly the part of the curve from
    // 0 to t.
    return {p0, a, d, lerp(d, e, t)};
}

RigSceneLayout RigSceneLayout::of(const Rig& rig, std::optional<std::int64_t> current, std::int64_t done,
                                  QSizeF size) {
    RigSceneLayout layout;
    const std::size_t n = rig.path.size();
    const double W = size.width(), H = size.height();
    if (n == 0 || !(W > 0) || !(H > 0))
        return layout;
    double units = 0;
    for (const auto& stop : rig.path) {
        const auto& metrics = GearMetrics::of(stop.gear);
        units += metrics.aspect * metrics.heightFactor;
    }
    // The unit is capped at 44% of the height and by the width left after the minimum gaps. For
    // example, three stops with 4 units in a 600 × 300 canvas give min(132, (600 − 192) / 4 = 102)
    // = 102.
    const double U = std::min(maxUnitShare * H, (W - minimumGap * double(n - 1)) / units);
    // When the width cannot even hold the minimum gaps, the unit is not positive and the layout
    // stays empty.
    if (!(U > 0))
        return layout;

    std::vector<double> widths, heights;
    double totalWidth = 0;
    for (const auto& stop : rig.path) {
        const auto& metrics = GearMetrics::of(stop.gear);
        widths.push_back(U * metrics.aspect * metrics.heightFactor);
        heights.push_back(U * metrics.heightFactor);
        totalWidth += widths.back();
    }
    // All leftover width becomes equal gaps, so the first stop touches the left edge and the last
    // the right. A single stop is centred instead.
    const double gap = n > 1 ? (W - totalWidth) / double(n - 1) : 0;
    double x = n > 1 ? 0 : (W - widths[0]) / 2;
    const double baseline = baselineShare * H;
    for (std::size_t i = 0; i < n; ++i) {
        // With no current cable every stop is lit; otherwise only the two ends of the current
        // cable are lit.
        const bool lit = !current || std::int64_t(i) == *current || std::int64_t(i) == *current + 1;
        const QRectF rect(x, baseline - heights[i], widths[i], heights[i]);
        layout.stops.push_back({rect, lit, QPointF(rect.center().x(), rect.bottom() + portDrop)});
        x += widths[i] + gap;
    }

    // Cable ends move in from the port centres by 18% of the narrowest gear, but by at most 39.6.
    const double offset = std::min(maxOffset, 0.18 * *std::min_element(widths.begin(), widths.end()));
    const double sag = sagShare * H;
    // The share of its run a cable covers while it drops about 16 pixels; a sag shallower than
    // that covers the whole run.
    const double u = std::min(labelDrop / (3 * sag), 1.0);
    // The control points sit straight below the ends, so the drop near the start is about 3·sag·u
    // and the horizontal share is u³ + 3u²(1 − u). With a height of 300, sag is 90, u ≈ 0.059 and
    // the share is about 0.010 of the run.
    const double share = u * u * u + 3 * u * u * (1 - u);
    for (std::size_t i = 0; i + 1 < n; ++i) {
        const QPointF p0 = layout.stops[i].port + QPointF(offset, 0);
        const QPointF p3 = layout.stops[i + 1].port - QPointF(offset, 0);
        layout.cables.push_back({{p0, p0 + QPointF(0, sag), p3 + QPointF(0, sag), p3},
                                 stateOf(rig, i, current, done),
                                 share * (p3.x() - p0.x())});
    }
    return layout;
}

double RigSceneMotion::sceneTime(std::optional<double> frozenAt, bool reduceMotion, double start,
                                 double now) {
    // A frozen time wins over reduced motion.
    if (frozenAt)
        return *frozenAt;
    if (reduceMotion)
        return stillTime;
    // Before the start, the time stays at 0.
    return std::max(now - start, 0.0);
}

double RigSceneMotion::plugProgress(double time) {
    // In each cycle the plug travels during the first 55% and then rests at the end. q runs from 0
    // to 1 over that span, and 1 − (1 − q)³ eases it out, so at 0.275 of the cycle q is 0.5 and
    // progress is 0.875.
    const double q = std::min(std::fmod(std::max(time, 0.0), plugCycle) / plugCycle / 0.55, 1.0);
    return 1 - std::pow(1 - q, 3);
}

std::vector<RigSceneMotion::Pulse> RigSceneMotion::pulses(double time, double signal) {
    // A signal at or below 0.02, or NaN, gives no pulses.
    if (!(signal > 0.02))
        return {};
    signal = std::min(signal, 1.0);
    std::vector<Pulse> list;
    for (int j = 0; j < 3; ++j) {
        // Three pulses a third apart, each crossing the cable every 1 / 0.7 ≈ 1.43 seconds.
        // Negative phases are wrapped back into 0..1.
        double phase = std::fmod(0.7 * time + j / 3.0, 1.0);
        if (phase < 0)
            phase += 1;
        // Positions run from 0.16 to 0.84 of the curve parameter. The radius peaks mid-way at 3 +
        // 4·signal and falls to 0 at both ends along the sine.
        list.push_back({0.16 + 0.68 * phase,
                        (3 + 4 * signal) * std::sqrt(std::max(std::sin(std::numbers::pi * phase), 0.0))});
    }
    return list;
}

} // namespace tolvane
