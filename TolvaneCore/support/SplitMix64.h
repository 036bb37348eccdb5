#pragma once

#include <cstdint>
#include <limits>

namespace tolvane {

/**
    The SplitMix64 generator: a 64-bit state moved on by a fixed increment and mixed into each
    output. Small and fast, and the same seed always gives the same numbers on every machine, which
    is what synthetic material and repeatable tests need; it is no source of secrets.
*/
struct SplitMix64 {
    using result_type = std::uint64_t;
    static constexpr result_type min() { return 0; }
    static constexpr result_type max() { return std::numeric_limits<result_type>::max(); }

    std::uint64_t state = 0;

    constexpr explicit SplitMix64(std::uint64_t seed) : state(seed) {}

    constexpr result_type operator()() {
        state += 0x9e3779b97f4a7c15;
        std::uint64_t z = state;
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9;
        z = (z ^ (z >> 27)) * 0x94d049bb133111eb;
        return z ^ (z >> 31);
    }

    bool operator==(const SplitMix64&) const = default;
};

} // namespace tolvane
