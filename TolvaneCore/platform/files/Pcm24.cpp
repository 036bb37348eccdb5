#include "platform/files/Pcm24.h"

namespace tolvane {

void Pcm24::packLittleEndian(const float* samples, std::size_t count, std::uint8_t* out) noexcept {
    constexpr float scale = 8388608.0f; // 2^23
    constexpr float highest = 8388607.0f;
    for (std::size_t i = 0; i < count; ++i) {
        const float sample = samples[i];
        float scaled = sample == sample ? sample * scale : 0.0f; // NaN fails the comparison
        scaled = scaled > highest ? highest : scaled;
        scaled = scaled < -scale ? -scale : scaled;
        // Halves away from zero by adding and truncating: lrintf() is a call per sample here.
        const auto value = static_cast<std::int32_t>(scaled + (scaled >= 0.0f ? 0.5f : -0.5f));
        out[3 * i] = static_cast<std::uint8_t>(value);
        out[3 * i + 1] = static_cast<std::uint8_t>(value >> 8);
        out[3 * i + 2] = static_cast<std::uint8_t>(value >> 16);
    }
}

} // namespace tolvane
