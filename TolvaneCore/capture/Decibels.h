#pragma once

namespace tolvane {

/** 20 × log10 of a linear level; −120 for anything not above 0, NaN included. */
float decibels(float level);

} // namespace tolvane
