/*
 * Tests QtExecutor, which runs posted work and timers on the GUI thread's event loop. The two
 * helpers turn that loop with processEvents in slices of at most 5 ms. They either stop as soon as
 * a condition holds, within five seconds, or run for a fixed time. The tests cover ordering across
 * threads, one-shot and repeating timers with their handles, holds that defer work, and the
 * executor's end dropping all pending work.
 */
#include "ui/platform/QtExecutor.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <thread>

namespace tolvane {
namespace {

/** Runs the event loop until `done` holds or five seconds have passed; gives whether it held. */
bool runUntil(const std::function<bool()>& done) {
    // Gives up after 5000 ms so a condition that never holds fails the test instead of hanging it.
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > 5000)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

/** Runs the event loop for `milliseconds`. */
void runFor(int milliseconds) {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < milliseconds)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

TEST(QtExecutor, PostedWorkRunsInOrderOnTheGuiThreadFromAnyThread) {
    QtExecutor executor;
    std::string log;
    std::vector<QThread*> threads;
    executor.post([&] { log += "a"; });
    std::thread worker([&] {
        for (const char* step : {"b", "c", "d"})
            executor.post([&, step] {
                log += step;
                threads.push_back(QThread::currentThread());
            });
    });
    worker.join();
    executor.post([&] { log += "e"; });
    // Nothing has run yet, not even the work posted from this thread: work runs only when the loop
    // turns.
    EXPECT_EQ(log, "");
    ASSERT_TRUE(runUntil([&] { return log.size() == 5; }));
    EXPECT_EQ(log, "abcde");
    for (QThread* thread : threads)
        EXPECT_EQ(thread, QCoreApplication::instance()->thread());
}

TEST(QtExecutor, TimersRunOnceInDueOrderUnlessCancelled) {
    QtExecutor executor;
    std::string log;
    // Delays are in seconds. dropped is cancelled and destroyed loses its only handle before it is
    // due, so neither runs. The detached timer runs although its handle is gone, giving "early
    // detached late" in due order.
    auto late = executor.postAfter(0.06, [&] { log += "late "; });
    auto early = executor.postAfter(0.02, [&] { log += "early "; });
    auto dropped = executor.postAfter(0.01, [&] { log += "dropped "; });
    std::optional<TimerHandle> destroyed = executor.postAfter(0.01, [&] { log += "destroyed "; });
    executor.postAfter(0.03, [&] { log += "detached "; }).detach();
    dropped.cancel();
    destroyed.reset();
    ASSERT_TRUE(runUntil([&] { return log.find("late") != std::string::npos; }));
    runFor(80);
    EXPECT_EQ(log, "early detached late ");
}

TEST(QtExecutor, RepeatingTimerRunsUntilItsHandleEnds) {
    QtExecutor executor;
    int runs = 0;
    auto tick = executor.repeating(0.01, [&] { ++runs; });
    ASSERT_TRUE(runUntil([&] { return runs >= 3; }));
    tick.cancel();
    const int stoppedAt = runs;
    runFor(60);
    EXPECT_EQ(runs, stoppedAt);
    // A repeating timer with a period of zero is rejected with invalid_argument.
    EXPECT_THROW((void)executor.repeating(0, [] {}), std::invalid_argument);
}

TEST(QtExecutor, TimersFromAnotherThreadRunOnTheGuiThreadAndCanBeCancelledThere) {
    QtExecutor executor;
    QThread* ranOn = nullptr;
    bool cancelledRan = false;
    TimerHandle kept;
    std::thread worker([&] {
        kept = executor.postAfter(0.01, [&] { ranOn = QThread::currentThread(); });
        executor.postAfter(0.01, [&] { cancelledRan = true; }).cancel();
    });
    worker.join();
    ASSERT_TRUE(runUntil([&] { return ranOn != nullptr; }));
    runFor(40);
    EXPECT_EQ(ranOn, QCoreApplication::instance()->thread());
    EXPECT_FALSE(cancelledRan);
}

TEST(QtExecutor, AHoldKeepsWorkBackUntilItEndsAndSkipsRepeatingTicks) {
    QtExecutor executor;
    std::vector<std::string> ran;
    int ticks = 0;
    auto repeating = executor.repeating(0.01, [&] { ++ticks; });
    {
        // While the hold lives, posted work and one-shot timers are kept back and repeating ticks
        // are skipped rather than queued. When it ends, the kept work runs in the order it was
        // queued.
        QtExecutor::Hold hold(executor);
        executor.post([&] { ran.push_back("posted"); });
        auto timer = executor.postAfter(0.01, [&] { ran.push_back("timer"); });
        timer.detach();
        const int before = ticks;
        runFor(60);
        EXPECT_TRUE(ran.empty());
        EXPECT_EQ(ticks, before);
    }
    ASSERT_TRUE(runUntil([&] { return ran.size() == 2 && ticks > 0; }));
    EXPECT_EQ(ran, (std::vector<std::string>{"posted", "timer"}));
}

// Once the executor is destroyed, queued work, the repeating timer whose handle outlives it and a
// detached timer never run.
TEST(QtExecutor, EndingTheExecutorDropsQueuedWorkAndStopsItsTimers) {
    bool ran = false;
    TimerHandle tick;
    {
        QtExecutor executor;
        executor.post([&] { ran = true; });
        tick = executor.repeating(0.005, [&] { ran = true; });
        executor.postAfter(0.005, [&] { ran = true; }).detach();
    }
    runFor(40);
    EXPECT_FALSE(ran);
}

} // namespace
} // namespace tolvane
