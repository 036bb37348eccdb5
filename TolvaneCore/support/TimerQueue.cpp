/*
 * Keeps timers in a heap ordered by due time, then by order number. Cancelling sets a shared flag;
 * cancelled timers stay queued until they reach the top, where nextDue and popDue drop them.
 */
#include "support/TimerQueue.h"

namespace tolvane {

TimerHandle TimerQueue::add(double due, double interval, Executor::Work work) {
    auto cancelled = std::make_shared<std::atomic<bool>>(false);
    // nextOrder_ breaks ties, so timers due together run in the order they were added.
    heap_.push(Timer{due, interval, nextOrder_++, std::move(work), cancelled});
    return TimerHandle(cancelled);
}

void TimerQueue::rearm(Timer timer) {
    if (timer.cancelled->load())
        return;
    // Counted from the last due time, not from now: due 10, interval 5, run at 17 gives 15,
    // already due again.
    timer.due += timer.interval;
    timer.order = nextOrder_++;
    heap_.push(std::move(timer));
}

void TimerQueue::dropCancelled() {
    while (!heap_.empty() && heap_.top().cancelled->load())
        heap_.pop();
}

std::optional<double> TimerQueue::nextDue() {
    dropCancelled();
    if (heap_.empty())
        return std::nullopt;
    return heap_.top().due;
}

std::optional<TimerQueue::Timer> TimerQueue::popDue(double now) {
    dropCancelled();
    if (heap_.empty() || heap_.top().due > now)
        return std::nullopt;
    Timer timer = heap_.top();
    heap_.pop();
    return timer;
}

} // namespace tolvane
