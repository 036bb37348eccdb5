#pragma once

#include "support/Executor.h"

#include <cstdint>
#include <optional>
#include <queue>
#include <vector>

namespace tolvane {

/**
    The timers of an executor ordered by due time, then by the order they were added. Not
    thread-safe: the owning executor guards it.
*/
class TimerQueue {
public:
    struct Timer {
        double due = 0;
        double interval = 0; ///< 0 for a one-shot timer
        std::uint64_t order = 0;
        Executor::Work work;
        std::shared_ptr<std::atomic<bool>> cancelled;
    };

    /** Adds a timer and gives the handle that cancels it. */
    TimerHandle add(double due, double interval, Executor::Work work);
    /** Puts a repeating timer that has just run back, one interval after its last due time. */
    void rearm(Timer timer);

    std::optional<double> nextDue();
    /** The earliest timer due at or before `now`, skipping cancelled ones. */
    std::optional<Timer> popDue(double now);
    std::size_t size() const { return heap_.size(); }

private:
    struct Later {
        bool operator()(const Timer& a, const Timer& b) const {
            return a.due != b.due ? a.due > b.due : a.order > b.order;
        }
    };
    void dropCancelled();

    std::priority_queue<Timer, std::vector<Timer>, Later> heap_;
    std::uint64_t nextOrder_ = 0;
};

} // namespace tolvane
