#pragma once

#include "model/ports/BackgroundRunner.h"

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace tolvane {

/**
    The application's background runner: a pool of threads that grows whenever every thread is busy,
    so no job ever waits for another to finish; idle threads are kept for later jobs. Destroying the
    pool lets every started job run to its end and joins the threads; it must not be destroyed from
    one of its own jobs. Not copyable.
*/
class ThreadPoolRunner final : public BackgroundRunner {
public:
    ThreadPoolRunner() = default;
    ~ThreadPoolRunner() override;
    ThreadPoolRunner(const ThreadPoolRunner&) = delete;
    ThreadPoolRunner& operator=(const ThreadPoolRunner&) = delete;

    void start(Job job) override;

private:
    void work();

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Job> queue_;
    std::size_t idle_ = 0;
    bool stopping_ = false;
    std::vector<std::thread> threads_;
};

} // namespace tolvane
