/*
 * Runs posted work and timers on one thread of its own. post, postAfter and repeating add to
 * queue_ or timers_ under mutex_ and then signal wake_. run() takes all queued work before any due
 * timer, and otherwise sleeps until the next due time or a signal. Work runs with the lock
 * released, so it may post more. The destructor sets stopping_ under the lock, signals and joins.
 */
#include "support/LoopExecutor.h"

#include <algorithm>
#include <chrono>
#include <stdexcept>

namespace tolvane {

// thread_ is declared after every other member, so the mutex, queue, timers and stopping_ exist
// before run() starts.
LoopExecutor::LoopExecutor() : thread_([this] { run(); }) {}

LoopExecutor::~LoopExecutor() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

double LoopExecutor::monotonic() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void LoopExecutor::post(Work work) {
    {
        std::lock_guard lock(mutex_);
        queue_.push_back(std::move(work));
    }
    wake_.notify_one();
}

TimerHandle LoopExecutor::postAfter(double seconds, Work work) {
    TimerHandle handle;
    {
        std::lock_guard lock(mutex_);
        // A negative delay makes the timer due at once; interval 0 makes it run only once.
        handle = timers_.add(monotonic() + std::max(seconds, 0.0), 0, std::move(work));
    }
    wake_.notify_one();
    return handle;
}

TimerHandle LoopExecutor::repeating(double seconds, Work work) {
    // The negated test also rejects NaN.
    if (!(seconds > 0))
        throw std::invalid_argument("a repeating timer needs an interval above 0");
    TimerHandle handle;
    {
        std::lock_guard lock(mutex_);
        handle = timers_.add(monotonic() + seconds, seconds, std::move(work));
    }
    wake_.notify_one();
    return handle;
}

bool LoopExecutor::isCurrent() const {
    return std::this_thread::get_id() == thread_.get_id();
}

void LoopExecutor::run() {
    std::unique_lock lock(mutex_);
    while (!stopping_) {
        if (!queue_.empty()) {
            Work work = std::move(queue_.front());
            queue_.pop_front();
            // Released while work runs, so work that posts again does not block on mutex_.
            lock.unlock();
            work();
            lock.lock();
            continue;
        }
        if (auto timer = timers_.popDue(monotonic())) {
            lock.unlock();
            timer->work();
            lock.lock();
            // Example: interval 1, due 10, clock now at 100; due becomes max(10, 99) = 99 before
            // the timer is rearmed.
            if (timer->interval > 0) {
                // A timer that fell far behind (a suspended machine) skips the missed runs.
                timer->due = std::max(timer->due, monotonic() - timer->interval);
                timers_.rearm(std::move(*timer));
            }
            continue;
        }
        if (const auto due = timers_.nextDue()) {
            const auto wait = std::chrono::duration<double>(std::max(*due - monotonic(), 0.0));
            wake_.wait_for(lock, wait);
        } else {
            wake_.wait(lock);
        }
    }
}

} // namespace tolvane
