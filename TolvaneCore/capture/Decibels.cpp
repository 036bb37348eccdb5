/*
 * Converts a linear level to decibels, with a floor of −120.
 */
#include "capture/Decibels.h"

#include <cmath>

namespace tolvane {

float decibels(float level) {
    if (!(level > 0))
        return -120.0f;
    return 20.0f * std::log10(level);
}

} // namespace tolvane
