#include "model/adapters/ThreadPoolRunner.h"

namespace tolvane {

ThreadPoolRunner::~ThreadPoolRunner() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    for (auto& thread : threads_)
        thread.join();
}

void ThreadPoolRunner::start(Job job) {
    {
        std::lock_guard lock(mutex_);
        queue_.push_back(std::move(job));
        // Every idle thread will take one queued job; a job beyond them gets a thread of its own.
        if (queue_.size() > idle_)
            threads_.emplace_back([this] { work(); });
    }
    wake_.notify_one();
}

void ThreadPoolRunner::work() {
    std::unique_lock lock(mutex_);
    for (;;) {
        ++idle_;
        wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
        --idle_;
        if (queue_.empty())
            return;
        Job job = std::move(queue_.front());
        queue_.pop_front();
        lock.unlock();
        job();
        job = nullptr;
        lock.lock();
    }
}

} // namespace tolvane
