#pragma once

#include <cstdint>

namespace tolvane {

/** Host ticks × numer / denom = nanoseconds. */
struct HostTimebase {
    std::uint32_t numer = 1;
    std::uint32_t denom = 1;
};

/**
    The machine's host clock: nanoseconds on CLOCK_MONOTONIC_RAW, which no time adjustment
    slews, so it measures the device clock's drift honestly. Safe on the real-time thread.
*/
std::uint64_t hostClockNow() noexcept;

} // namespace tolvane
