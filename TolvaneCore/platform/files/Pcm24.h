#pragma once

#include <cstddef>
#include <cstdint>

namespace tolvane {

/** 24-bit integer samples as a take file holds them. */
namespace Pcm24 {

inline constexpr std::size_t bytesPerSample = 3;

/**
    Converts `count` float samples to packed little-endian 24-bit integers in `out` (3 × count
    bytes): full scale is ±1, samples beyond it are clipped rather than wrapped round to the
    opposite sign, a NaN becomes 0. Never allocates: safe on any thread.
*/
void packLittleEndian(const float* samples, std::size_t count, std::uint8_t* out) noexcept;

} // namespace Pcm24
} // namespace tolvane
