#pragma once

#include <optional>

namespace tolvane {

/**
    The level meter's square-root decibel scale: a fraction p of the bar, 0 at the left and 1 at
    the right, stands for 60 × √p − 60 dB, so the bar runs from -60 to 0 dB and the loud end, where
    the DJ sets the level, takes most of its width.
*/
namespace MeterScale {

/** The level at fraction `p`, clamped to 0 to 1 first. */
double decibels(double p);
/** Where a level from -60 to 0 dB sits: ((db + 60) / 60)². */
double fraction(double db);
/**
    The segment that shows a held peak among `segments`: none for a hold of -60 dB or below (or
    no number), else the segment its fraction falls in, a hold of 0 dB and above in the last one.
*/
std::optional<int> holdIndex(float hold, int segments);

} // namespace MeterScale
} // namespace tolvane
