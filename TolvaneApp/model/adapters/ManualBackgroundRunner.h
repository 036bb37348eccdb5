#pragma once

#include "model/ports/BackgroundRunner.h"

#include <cstddef>
#include <deque>
#include <mutex>

namespace tolvane {

/**
    A background runner for tests: started jobs wait until the test runs them, one at a time, on
    the test's own thread and in any order it likes, so a test can let a stop finish before a start
    or an export outlive its take. Jobs may be started from any thread.
*/
class ManualBackgroundRunner final : public BackgroundRunner {
public:
    void start(Job job) override;

    std::size_t pending() const;
    /** Runs the waiting job at `index`, 0 being the one started first; gives false when there is none. */
    bool runPending(std::size_t index = 0);
    /** Runs waiting jobs oldest first, also those they start, until none waits; gives how many ran. */
    std::size_t runAll();

private:
    mutable std::mutex mutex_;
    std::deque<Job> jobs_;
};

} // namespace tolvane
