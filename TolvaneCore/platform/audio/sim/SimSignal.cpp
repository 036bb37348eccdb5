#include "platform/audio/sim/SimSignal.h"

#include <cmath>
#include <numbers>

namespace tolvane {

float SimSignal::sample(std::uint64_t frame, double sampleRate) const noexcept {
    if (kind == Kind::silence || !(sampleRate > 0))
        return 0.0f;
    const double seconds = double(frame) / sampleRate;
    // Only the phase within one cycle matters; reducing first keeps long runs exact.
    const double cycles = std::fmod(seconds * frequency, 1.0);
    const double wave = std::sin(2 * std::numbers::pi * cycles);
    if (kind == Kind::clipping && every > 0 && std::fmod(seconds, every) < length)
        return wave >= 0 ? peak : -peak;
    return level * static_cast<float>(wave);
}

} // namespace tolvane
