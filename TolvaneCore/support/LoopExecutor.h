#pragma once

#include "support/Executor.h"
#include "support/TimerQueue.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace tolvane {

/**
    An executor with one real thread of its own, for the recorder tool and headless runs. The
    thread starts with the object; destroying it stops the thread after the item that is running
    and drops what is still queued; it must not be destroyed from its own thread. Timers follow the
    monotonic clock.
*/
class LoopExecutor final : public Executor {
public:
    LoopExecutor();
    ~LoopExecutor() override;
    LoopExecutor(const LoopExecutor&) = delete;
    LoopExecutor& operator=(const LoopExecutor&) = delete;

    void post(Work work) override;
    [[nodiscard]] TimerHandle postAfter(double seconds, Work work) override;
    [[nodiscard]] TimerHandle repeating(double seconds, Work work) override;

    /** True on the executor's own thread. */
    bool isCurrent() const;

private:
    void run();
    static double monotonic();

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Work> queue_;
    TimerQueue timers_;
    bool stopping_ = false;
    std::thread thread_;
};

} // namespace tolvane
