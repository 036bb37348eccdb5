#pragma once

#include "support/UniqueFd.h"

namespace tolvane {

/**
    SIGINT and SIGTERM, the requests to end the take, and SIGHUP, a closed terminal, turned into a
    descriptor that becomes readable when one arrives, so the tool handles them in its own loop and
    never in a signal handler. Make it first in main(), before any thread starts: the signals are
    blocked in the making thread and every thread started after it inherits that. Not copyable.
*/
class StopSignals {
public:
    /** Throws std::system_error when the descriptor cannot be made. */
    StopSignals();
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

    /** Readable while a stop request waits; read it with take(). */
    int descriptor() const { return descriptor_.get(); }
    /** Consumes one waiting request; the signal's number, or 0 when none waited. */
    int take();

private:
    UniqueFd descriptor_;
};

} // namespace tolvane
