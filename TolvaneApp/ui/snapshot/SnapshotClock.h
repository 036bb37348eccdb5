#pragma once

#include "support/Clock.h"

#include <chrono>

namespace tolvane {

/**
    The time a snapshot's views read: Friday 25 September 2026, 22:30 UTC, late in the evening of
    the newest sample take, moving only when the offscreen renderer lets its wait pass, wall and
    monotonic time together. So a scene shows the same moment on every run, whatever the
    machine's load. GUI thread only.
*/
class SnapshotClock final : public Clock {
public:
    SystemTime now() const override {
        return SystemTime(std::chrono::seconds(1790375400)) +
               std::chrono::duration_cast<SystemTime::duration>(std::chrono::duration<double>(elapsed_));
    }
    double monotonicSeconds() const override { return 1000 + elapsed_; }

    /** Seconds since the start. */
    double elapsed() const { return elapsed_; }
    /** Moves both times on to `elapsed` seconds after the start, exactly, so no rounding adds up. */
    void advanceTo(double elapsed) {
        if (elapsed > elapsed_)
            elapsed_ = elapsed;
    }

private:
    double elapsed_ = 0;
};

} // namespace tolvane
