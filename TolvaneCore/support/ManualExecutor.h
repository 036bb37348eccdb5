#pragma once

#include "support/Clock.h"
#include "support/Executor.h"
#include "support/TimerQueue.h"

#include <deque>
#include <mutex>

namespace tolvane {

/**
    An executor on virtual time for tests: nothing runs until the test says so. drain() runs what
    is queued; advance() moves both clocks forward, stopping at each due timer in order. Work may
    be posted from any thread; it runs on the thread that drains or advances. Wall time starts at
    2026-01-01T00:00:00Z unless set, monotonic time at 0.
*/
class ManualExecutor final : public Executor, public Clock {
public:
    ManualExecutor();
    ManualExecutor(const ManualExecutor&) = delete;
    ManualExecutor& operator=(const ManualExecutor&) = delete;

    void post(Work work) override;
    [[nodiscard]] TimerHandle postAfter(double seconds, Work work) override;
    [[nodiscard]] TimerHandle repeating(double seconds, Work work) override;

    /** Runs queued work, and the work it posts, until the queue is empty; gives how many ran. */
    std::size_t drain();
    /** Moves time forward by `seconds`, running every timer that falls due on the way. */
    void advance(double seconds);

    SystemTime now() const override;
    double monotonicSeconds() const override;
    void setNow(SystemTime wallTime);

    std::size_t queued() const;
    std::size_t timers() const;

private:
    mutable std::mutex mutex_;
    std::deque<Work> queue_;
    TimerQueue timers_;
    double monotonic_ = 0;
    SystemTime wallOrigin_;
};

} // namespace tolvane
