#pragma once

#include <atomic>
#include <functional>
#include <memory>

namespace tolvane {

/**
    Owns a scheduled timer: destroying or cancelling the handle stops it from running again.
    Move-only. Cancelling from the executor's own thread guarantees the work is not running;
    from another thread a run already under way finishes.
*/
class TimerHandle {
public:
    TimerHandle() = default;
    explicit TimerHandle(std::shared_ptr<std::atomic<bool>> cancelled) : cancelled_(std::move(cancelled)) {}
    ~TimerHandle() { cancel(); }

    TimerHandle(TimerHandle&& other) noexcept = default;
    TimerHandle& operator=(TimerHandle&& other) noexcept {
        if (this != &other) {
            cancel();
            cancelled_ = std::move(other.cancelled_);
        }
        return *this;
    }
    TimerHandle(const TimerHandle&) = delete;
    TimerHandle& operator=(const TimerHandle&) = delete;

    void cancel() {
        if (cancelled_)
            cancelled_->store(true);
        cancelled_.reset();
    }
    /** Lets the timer run on without this handle (a one-shot timer then fires once). */
    void detach() { cancelled_.reset(); }
    bool scheduled() const { return cancelled_ != nullptr; }

private:
    std::shared_ptr<std::atomic<bool>> cancelled_;
};

/**
    The one "main" sequence of work: everything posted runs one item at a time, in order, on the
    executor's thread. Other threads hand results back with post(); nothing else is shared.
    post() may be called from any thread.
*/
class Executor {
public:
    using Work = std::function<void()>;

    virtual ~Executor() = default;
    virtual void post(Work work) = 0;
    [[nodiscard]] virtual TimerHandle postAfter(double seconds, Work work) = 0;
    /** Runs `work` every `seconds`, the first time one interval from now. */
    [[nodiscard]] virtual TimerHandle repeating(double seconds, Work work) = 0;
};

} // namespace tolvane
