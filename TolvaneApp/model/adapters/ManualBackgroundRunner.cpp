/*
 * Holds started jobs in a locked queue until the caller runs them by position.
 */
#include "model/adapters/ManualBackgroundRunner.h"

namespace tolvane {

void ManualBackgroundRunner::start(Job job) {
    std::lock_guard lock(mutex_);
    jobs_.push_back(std::move(job));
}

std::size_t ManualBackgroundRunner::pending() const {
    std::lock_guard lock(mutex_);
    return jobs_.size();
}

bool ManualBackgroundRunner::runPending(std::size_t index) {
    Job job;
    {
        std::lock_guard lock(mutex_);
        if (index >= jobs_.size())
            return false;
        job = std::move(jobs_[index]);
        jobs_.erase(jobs_.begin() + static_cast<std::ptrdiff_t>(index));
    }
    // Runs after the lock is released, so a job that starts another job appends to the queue
    // instead of deadlocking on the mutex.
    job();
    return true;
}

std::size_t ManualBackgroundRunner::runAll() {
    std::size_t ran = 0;
    while (runPending(0))
        ++ran;
    return ran;
}

} // namespace tolvane
