#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

namespace tolvane {

/**
    Times become block, step and second counts by rounding halves away from zero (2.5 → 3,
    -2.5 → -3), not to even as the default floating-point mode would.
*/
namespace Rounding {

inline double halfAwayFromZero(double value) {
    return std::round(value);
}

/** Rounded to a count; NaN gives 0 and values beyond the 64-bit range saturate. */
inline std::int64_t toCount(double value) {
    if (std::isnan(value))
        return 0;
    const double r = std::round(value);
    if (r >= 9.2233720368547758e18)
        return std::numeric_limits<std::int64_t>::max();
    if (r <= -9.2233720368547758e18)
        return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(r);
}

} // namespace Rounding
} // namespace tolvane
