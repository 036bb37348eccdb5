#pragma once

#include "support/Iso8601.h"

namespace tolvane {

/**
    Where time comes from. Wall time is for dates that are stored or shown; monotonic time is for
    spans and time-outs and never jumps. Tests use the virtual clock of ManualExecutor.
*/
class Clock {
public:
    virtual ~Clock() = default;
    virtual SystemTime now() const = 0;
    /** Seconds on a clock that only moves forward; its origin means nothing. */
    virtual double monotonicSeconds() const = 0;
};

/** The machine's own clocks. */
class SystemClock final : public Clock {
public:
    SystemTime now() const override;
    double monotonicSeconds() const override;

    static SystemClock& shared();
};

} // namespace tolvane
