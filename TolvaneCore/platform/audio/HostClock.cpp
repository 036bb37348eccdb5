/*
 * Reads the raw monotonic clock and folds seconds and nanoseconds into one nanosecond count.
 */
#include "platform/audio/HostClock.h"

#include <time.h>

namespace tolvane {

std::uint64_t hostClockNow() noexcept {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC_RAW, &now);
    return std::uint64_t(now.tv_sec) * 1'000'000'000u + std::uint64_t(now.tv_nsec);
}

} // namespace tolvane
