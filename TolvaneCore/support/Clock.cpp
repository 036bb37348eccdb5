/*
 * The machine's real clocks: wall time from system_clock, monotonic seconds from steady_clock, and
 * one process-wide instance.
 */
#include "support/Clock.h"

namespace tolvane {

SystemTime SystemClock::now() const {
    return std::chrono::system_clock::now();
}

double SystemClock::monotonicSeconds() const {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

SystemClock& SystemClock::shared() {
    static SystemClock clock;
    return clock;
}

} // namespace tolvane
