/*
 * Keeps work and timers until the test runs them. post, postAfter and repeating only record under
 * mutex_, while drain() and advance() run items on the calling thread with the lock released, so
 * work may post more. The virtual monotonic_ changes only in advance(), and now() is wallOrigin_
 * plus monotonic_.
 */
#include "support/ManualExecutor.h"

#include <algorithm>
#include <stdexcept>

namespace tolvane {

ManualExecutor::ManualExecutor() : wallOrigin_(*Iso8601::parse("2026-01-01T00:00:00Z")) {}

void ManualExecutor::post(Work work) {
    std::lock_guard lock(mutex_);
    queue_.push_back(std::move(work));
}

TimerHandle ManualExecutor::postAfter(double seconds, Work work) {
    std::lock_guard lock(mutex_);
    return timers_.add(monotonic_ + std::max(seconds, 0.0), 0, std::move(work));
}

TimerHandle ManualExecutor::repeating(double seconds, Work work) {
    if (!(seconds > 0))
        throw std::invalid_argument("a repeating timer needs an interval above 0");
    std::lock_guard lock(mutex_);
    return timers_.add(monotonic_ + seconds, seconds, std::move(work));
}

// The lock is taken once per item, so work posted while draining runs in the same call.
std::size_t ManualExecutor::drain() {
    std::size_t ran = 0;
    for (;;) {
        Work work;
        {
            std::lock_guard lock(mutex_);
            if (queue_.empty())
                return ran;
            work = std::move(queue_.front());
            queue_.pop_front();
        }
        work();
        ++ran;
    }
}

// Example: at 0 with a timer due at 1, advance(3) drains, sets the clock to 1, runs the timer and
// drains what it posted. It then finds nothing due by 3 and sets the clock to 3.
void ManualExecutor::advance(double seconds) {
    double target;
    {
        std::lock_guard lock(mutex_);
        target = monotonic_ + std::max(seconds, 0.0);
    }
    drain();
    for (;;) {
        std::optional<TimerQueue::Timer> timer;
        {
            std::lock_guard lock(mutex_);
            timer = timers_.popDue(target);
            if (!timer) {
                monotonic_ = target;
                break;
            }
            // The clock never moves backwards, and inside a timer both monotonic time and now()
            // read its due time.
            monotonic_ = std::max(monotonic_, timer->due);
        }
        timer->work();
        if (timer->interval > 0) {
            std::lock_guard lock(mutex_);
            timers_.rearm(std::move(*timer));
        }
        drain();
    }
    drain();
}

SystemTime ManualExecutor::now() const {
    std::lock_guard lock(mutex_);
    return wallOrigin_ +
           std::chrono::duration_cast<SystemTime::duration>(std::chrono::duration<double>(monotonic_));
}

double ManualExecutor::monotonicSeconds() const {
    std::lock_guard lock(mutex_);
    return monotonic_;
}

void ManualExecutor::setNow(SystemTime wallTime) {
    std::lock_guard lock(mutex_);
    // Moves the origin rather than monotonic_, so timers stay where they were. At monotonic 5,
    // now() reads wallTime, and 5 seconds later it reads wallTime plus 5.
    wallOrigin_ = wallTime -
                  std::chrono::duration_cast<SystemTime::duration>(std::chrono::duration<double>(monotonic_));
}

std::size_t ManualExecutor::queued() const {
    std::lock_guard lock(mutex_);
    return queue_.size();
}

std::size_t ManualExecutor::timers() const {
    std::lock_guard lock(mutex_);
    return timers_.size();
}

} // namespace tolvane
