#pragma once

#include <concepts>
#include <cstdint>
#include <limits>
#include <random>

namespace tolvane {

/** A random bit generator whose outputs are whole 64-bit numbers, such as SplitMix64 or SystemRandom. */
template <class G>
concept Random64 = std::uniform_random_bit_generator<G> &&
                   std::same_as<typename G::result_type, std::uint64_t> &&(G::min() == 0) &&
                   (G::max() == std::numeric_limits<std::uint64_t>::max());

/**
    Draws from a 64-bit generator that every platform makes the same way, so a seed names the
    same numbers everywhere (the standard library's distributions differ between implementations).
*/
namespace RandomDraw {

/** A number in [0, 1): the top 53 bits of one output divided by 2^53. */
template <Random64 G>
double unit(G& generator) {
    return static_cast<double>(generator() >> 11) * 0x1.0p-53;
}

/**
    A whole number in [0, bound), every value equally likely: the high half of the 128-bit product
    of an output and `bound`, drawn again while the low half falls in the few values that would
    favour some results (below 2^64 mod `bound`). `bound` must be above 0.
*/
template <Random64 G>
std::uint64_t below(G& generator, std::uint64_t bound) {
    const std::uint64_t threshold = (0 - bound) % bound;
    for (;;) {
        const unsigned __int128 product = static_cast<unsigned __int128>(generator()) * bound;
        if (static_cast<std::uint64_t>(product) >= threshold)
            return static_cast<std::uint64_t>(product >> 64);
    }
}

} // namespace RandomDraw
} // namespace tolvane
