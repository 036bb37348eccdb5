#include "support/Decibels.h"

#include "support/NumberFormat.h"

#include <algorithm>
#include <cmath>

namespace tolvane {

float decibels(float level) {
    if (!(level > 0))
        return -120.0f;
    return 20.0f * std::log10(level);
}

float powerDecibels(double power) {
    const double db = 10 * std::log10(std::max(power, 1e-30));
    return db >= -120 ? static_cast<float>(db) : -120.0f;
}

float peakDecibels(float peak) {
    if (!(peak > 1e-30f))
        return -120;
    const float db = 20.0f * std::log10(peak);
    return db >= -120 ? db : -120.0f;
}

std::string Decibels::text(float db) {
    // Tenths are rounded in 32-bit arithmetic first, so the printed digit is the one the user expects
    // (3.25 → 3.3) rather than the one the binary value nearest to 3.25 would print.
    float tenths = std::round(db * 10.0f) / 10.0f;
    if (tenths == 0)
        tenths = 0; // also clears the sign of -0
    return NumberFormat::fixed(tenths, 1);
}

} // namespace tolvane
