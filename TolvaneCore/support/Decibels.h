#pragma once

#include <string>

namespace tolvane {

/**
    Level arithmetic in one place: linear levels and powers shown in dB, and level texts for users.
    Every function gives a number for NaN, so no level list or stored figure ever carries one.
*/

/** 20 × log10 of a linear level; −120 for anything not above 0, NaN included. */
float decibels(float level);

/** 10 × log10(max(power, 1e-30)), at least −120, as a 32-bit float: the analysis's power level. */
float powerDecibels(double power);
/** 20 × log10(peak) in 32-bit floats; −120 for peaks of 1e-30 and below, and at least −120. */
float peakDecibels(float peak);

/** Level texts for users, the same in every locale. */
namespace Decibels {

/**
    A level in dB with one decimal and no unit: rounded to tenths with halves away from zero, and
    a level that rounds to zero from below reads "0.0", not "-0.0" (-6.04 → "-6.0", 3.25 → "3.3").
*/
std::string text(float db);

} // namespace Decibels
} // namespace tolvane
