#pragma once

#include <string>

namespace tolvane {

/** 20 × log10 of a linear level; −120 for anything not above 0, NaN included. */
float decibels(float level);

/** Level texts for users, the same in every locale. */
namespace Decibels {

/**
    A level in dB with one decimal and no unit: rounded to tenths with halves away from zero, and
    a level that rounds to zero from below reads "0.0", not "-0.0" (-6.04 → "-6.0", 3.25 → "3.3").
*/
std::string text(float db);

} // namespace Decibels
} // namespace tolvane
