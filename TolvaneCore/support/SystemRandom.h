#pragma once

#include <cstdint>
#include <limits>

namespace tolvane {

/**
    The system's cryptographic random source as a 64-bit random bit generator, for draws that
    others must not guess (names, identifiers). Holds no state; any thread may use it. Throws
    std::runtime_error when the source cannot be used.
*/
struct SystemRandom {
    using result_type = std::uint64_t;
    static constexpr result_type min() { return 0; }
    static constexpr result_type max() { return std::numeric_limits<result_type>::max(); }

    /** Eight fresh bytes as one number. */
    result_type operator()();
};

} // namespace tolvane
