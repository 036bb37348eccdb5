#include "platform/files/Pcm24.h"

#include <bit>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tolvane {
namespace {

constexpr float scale = 8388608.0f; // 2^23
constexpr float highest = 8388607.0f;

inline std::int32_t toInteger(float sample) noexcept {
    float scaled = sample == sample ? sample * scale : 0.0f; // NaN fails the comparison
    scaled = scaled > highest ? highest : scaled;
    scaled = scaled < -scale ? -scale : scaled;
    // Halves away from zero by adding and truncating: lrintf() is a call per sample here.
    return static_cast<std::int32_t>(scaled + (scaled >= 0.0f ? 0.5f : -0.5f));
}

inline void storeBytes(std::int32_t value, std::uint8_t* out) noexcept {
    out[0] = static_cast<std::uint8_t>(value);
    out[1] = static_cast<std::uint8_t>(value >> 8);
    out[2] = static_cast<std::uint8_t>(value >> 16);
}

#if defined(__SSE2__)
/**
    Four samples at once, the same steps as toInteger(). The compiler keeps the scalar loop to one
    sample at a time (its comparisons might trap), and this runs on the recorder's writer thread
    for every sample of a take.
*/
inline void toIntegers(const float* samples, std::int32_t* values) noexcept {
    const __m128 sample = _mm_loadu_ps(samples);
    __m128 scaled = _mm_and_ps(_mm_mul_ps(sample, _mm_set1_ps(scale)), _mm_cmpord_ps(sample, sample));
    scaled = _mm_max_ps(_mm_min_ps(scaled, _mm_set1_ps(highest)), _mm_set1_ps(-scale));
    // copysign(0.5, scaled): −0 gets −0.5, which truncates to 0 all the same.
    const __m128 half = _mm_or_ps(_mm_and_ps(scaled, _mm_set1_ps(-0.0f)), _mm_set1_ps(0.5f));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(values), _mm_cvttps_epi32(_mm_add_ps(scaled, half)));
}
#else
inline void toIntegers(const float* samples, std::int32_t* values) noexcept {
    for (int i = 0; i < 4; ++i)
        values[i] = toInteger(samples[i]);
}
#endif

/** Four samples as the twelve bytes they take, in two stores. */
inline void storeFour(const std::int32_t* values, std::uint8_t* out) noexcept {
    if constexpr (std::endian::native != std::endian::little) {
        for (int i = 0; i < 4; ++i)
            storeBytes(values[i], out + 3 * i);
        return;
    }
    const auto bits = [values](int i) { return static_cast<std::uint64_t>(values[i]) & 0xffffff; };
    const std::uint64_t first = bits(0) | bits(1) << 24 | bits(2) << 48;
    const auto second = static_cast<std::uint32_t>(bits(2) >> 16 | bits(3) << 8);
    std::memcpy(out, &first, sizeof first);
    std::memcpy(out + sizeof first, &second, sizeof second);
}

} // namespace

void Pcm24::packLittleEndian(const float* samples, std::size_t count, std::uint8_t* out) noexcept {
    std::size_t i = 0;
    for (; i + 4 <= count; i += 4) {
        std::int32_t values[4];
        toIntegers(samples + i, values);
        storeFour(values, out + 3 * i);
    }
    for (; i < count; ++i)
        storeBytes(toInteger(samples[i]), out + 3 * i);
}

} // namespace tolvane
