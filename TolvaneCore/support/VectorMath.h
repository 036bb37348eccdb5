#pragma once

#include <cstdint>

namespace tolvane {

/**
    The per-sample loops of the take scan and the overview, written so the compiler keeps eight
    samples in flight at once. Each result depends only on the samples, never on the thread or the
    machine that computes it: the sums are taken in one fixed order, and a maximum does not depend
    on order at all. A sample that is not a number is never the largest and never reaches a level.
*/
namespace VectorMath {

/** Σ x² in 32-bit floats, over `count` samples from `samples`. */
float sumOfSquares(const float* samples, std::int64_t count);
/** The largest |x|, 0 for no samples. */
float largestMagnitude(const float* samples, std::int64_t count);
/** How many samples have |x| ≥ `level`. */
std::int64_t countAtOrAbove(const float* samples, std::int64_t count, float level);
/**
    Makes every sample finite in place: an infinity becomes full scale with its sign, clipped like
    any other sample beyond it, and a NaN, which has no level at all, becomes silence.
*/
void clipNonFinite(float* samples, std::int64_t count);

} // namespace VectorMath
} // namespace tolvane
