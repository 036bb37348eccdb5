#pragma once

#include "ui/guide/LevelAdvice.h"
#include "ui/guide/Tone.h"

#include <optional>
#include <vector>

namespace tolvane {

/**
    The level coach's gauge as numbers: a scale of 270 degrees from 135 degrees (lower left) over
    the top to 405 degrees (lower right), angles growing clockwise on the screen; the level maps to
    a fraction of it by the square law of the deck. Plain functions of their arguments.
*/
namespace KnobGauge {

constexpr int segmentCount = 44;
constexpr double startDegrees = 135;
constexpr double sweepDegrees = 270;

/** ((min(level, 0) + 60) / 60)², 0 at -60 dB and below (and for a level that is not a number). */
double fraction(double level);
double degrees(double fraction);

/** Segment i spans the fractions i/44 to (i + 1)/44 less a small gap. */
double segmentStart(int index);
double segmentEnd(int index);
/** The colour of the level at the segment's middle: red, amber, lime or green. */
Tone segmentTone(int index);
/** The segments that start below the level's fraction; none at -60 dB and below. */
bool segmentLit(int index, double level);

/** The lock zone's arc, from -13 dB to -4.5 dB. */
double zoneStartDegrees();
double zoneEndDegrees();

/** One moving chevron over the knob: tip and arm angles, and its opacity. */
struct Chevron {
    double tipDegrees;
    double armDegrees;
    double opacity;
};
/** The three chevrons of an advice at `time` seconds; none for an advice without them. */
std::vector<Chevron> chevrons(LevelAdvice advice, double time);
/**
    The chevrons' time: `frozenAt` when given, else 0 under reduced motion, else `now`, the
    timeline's running seconds (only their phase matters).
*/
double chevronTime(std::optional<double> frozenAt, bool reduceMotion, double now);
/** The gauge's timeline runs: chevrons show, nothing freezes them, motion is allowed. */
bool runs(LevelAdvice advice, std::optional<double> frozenAt, bool reduceMotion);

} // namespace KnobGauge
} // namespace tolvane
