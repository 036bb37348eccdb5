/*
 * Maps levels in dB onto the gauge's 270-degree scale and derives the segment colours, the lock
 * zone's arc and the moving chevrons from that mapping. fraction feeds degrees, segmentLit and
 * both zone ends, while segmentTone runs the square law backwards to find the level at each
 * segment. chevrons, chevronTime and runs keep no state: a caller picks the time with chevronTime
 * and asks runs whether to keep repainting.
 */
#include "ui/guide/KnobGauge.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tolvane {
namespace {

constexpr double segmentGap = 0.006;
constexpr double chevronSpacing = 0.12;
constexpr double chevronSpeed = 0.9; ///< sweeps a second
constexpr double chevronFrom = 200;
constexpr double chevronSweep = 140;
constexpr double armRadians = 0.17;

} // namespace

double KnobGauge::fraction(double level) {
    // The negated test also sends a level that is not a number to 0, because every comparison with
    // it is false.
    if (!(level > -60))
        return 0;
    // Levels above 0 dB clamp to the full scale. For example, -30 dB gives x = 0.5 and fraction
    // 0.25, which is 135 + 270 × 0.25 = 202.5 degrees.
    const double x = (std::min(level, 0.0) + 60) / 60;
    return x * x;
}

double KnobGauge::degrees(double fraction) {
    return startDegrees + sweepDegrees * fraction;
}

double KnobGauge::segmentStart(int index) {
    return double(index) / segmentCount;
}

double KnobGauge::segmentEnd(int index) {
    return double(index + 1) / segmentCount - segmentGap;
}

Tone KnobGauge::segmentTone(int index) {
    const double middle = std::clamp((segmentStart(index) + segmentEnd(index)) / 2, 0.0, 1.0);
    // Inverts fraction: the square root recovers x, and 60x - 60 gives dB. The last segment (43)
    // has its middle near 0.986, which is about -0.43 dB, so it is red.
    const double dB = 60 * std::sqrt(middle) - 60;
    if (dB >= -0.5)
        return Tone::red;
    if (dB >= -3)
        return Tone::amber;
    if (dB >= -10)
        return Tone::lime;
    return Tone::green;
}

bool KnobGauge::segmentLit(int index, double level) {
    return segmentStart(index) < fraction(level) && level > -60;
}

double KnobGauge::zoneStartDegrees() {
    return degrees(fraction(-13));
}

double KnobGauge::zoneEndDegrees() {
    return degrees(fraction(-4.5));
}

std::vector<KnobGauge::Chevron> KnobGauge::chevrons(LevelAdvice advice, double time) {
    const int direction = LevelAdvices::look(advice).chevrons;
    if (direction == 0)
        return {};
    // The arms trail behind the tip.
    const double arm = (direction > 0 ? -armRadians : armRadians) * 180 / std::numbers::pi;
    std::vector<Chevron> list;
    for (int k = 0; k < 3; ++k) {
        // Each chevron is offset by 0.12 of the sweep. With direction -1 at time 0.5, chevron 0
        // gets fmod(-0.45, 1) = -0.45, which becomes 0.55 below.
        double s = std::fmod(chevronSpacing * k + chevronSpeed * time * direction, 1.0);
        if (s < 0)
            s += 1;
        // A tiny negative remainder rounds up to 1 when 1 is added.
        if (s >= 1)
            s = 0;
        const double tip = chevronFrom + chevronSweep * s;
        // The opacity sin(πs) is 0 at both ends of the sweep and 1 halfway, so each chevron fades
        // in and out as it wraps.
        list.push_back({tip, tip + arm, std::sin(std::numbers::pi * s)});
    }
    return list;
}

double KnobGauge::chevronTime(std::optional<double> frozenAt, bool reduceMotion, double now) {
    if (frozenAt)
        return *frozenAt;
    return reduceMotion ? 0 : now;
}

bool KnobGauge::runs(LevelAdvice advice, std::optional<double> frozenAt, bool reduceMotion) {
    return !frozenAt && !reduceMotion && LevelAdvices::animates(advice);
}

} // namespace tolvane
