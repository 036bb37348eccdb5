/*
 * Exercises ManualExecutor, whose virtual clock moves only through advance() and whose work runs
 * on the calling thread, and LoopExecutor, which runs work on a thread of its own. The handles
 * returned by postAfter and repeating cancel the timer through cancel() or when destroyed, unless
 * they are detached.
 */
#include "support/LoopExecutor.h"
#include "support/ManualExecutor.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

using namespace tolvane;

TEST(ManualExecutor, RunsTimersInDueOrderOnVirtualTime) {
    ManualExecutor executor;
    std::string log;
    auto late = executor.postAfter(
        2.0, [&] { log += "late@" + std::to_string(int(executor.monotonicSeconds())) + " "; });
    auto tick = executor.repeating(0.5, [&] { log += "tick "; });
    auto early = executor.postAfter(1.0, [&] {
        log += "early ";
        executor.post([&] { log += "posted "; });
    });
    auto tie = executor.postAfter(1.0, [&] { log += "tie "; });

    // At 0.9, only the tick due at 0.5 has fired.
    executor.advance(0.9);
    EXPECT_EQ(log, "tick ");
    // At the shared instant 1.0, "early" runs first, then the work it posts, then "tie", which was
    // armed later. The re-armed tick comes next, followed by the 1.5 tick, then "late" and the
    // tick, both due at 2.0.
    executor.advance(1.1);
    // At 1.0 the re-armed tick comes after the timers that were already waiting for that instant.
    EXPECT_EQ(log, "tick early posted tie tick tick late@2 tick ");
    EXPECT_DOUBLE_EQ(executor.monotonicSeconds(), 2.0);

    tick.cancel();
    executor.advance(10);
    EXPECT_EQ(log, "tick early posted tie tick tick late@2 tick ");
}

TEST(ManualExecutor, DestroyedHandleCancelsAndDetachedTimerRuns) {
    ManualExecutor executor;
    int runs = 0;
    {
        // The handle leaves scope unused, which cancels its timer, so only the detached timer adds
        // to runs.
        auto dropped = executor.postAfter(1, [&] { ++runs; });
    }
    executor.postAfter(1, [&] { runs += 10; }).detach();
    executor.advance(5);
    EXPECT_EQ(runs, 10);
}

TEST(ManualExecutor, WallClockFollowsVirtualTime) {
    ManualExecutor executor;
    executor.setNow(*Iso8601::parse("2026-12-14T17:00:00Z"));
    executor.advance(90);
    EXPECT_EQ(Iso8601::format(executor.now()), "2026-12-14T17:01:30Z");
}

TEST(ManualExecutor, WorkPostedFromAnotherThreadRunsOnDrain) {
    ManualExecutor executor;
    std::thread::id ranOn;
    std::thread worker([&] { executor.post([&] { ranOn = std::this_thread::get_id(); }); });
    worker.join();
    // drain() runs work queued from any thread on the calling thread and returns how many items
    // ran.
    EXPECT_EQ(executor.drain(), 1u);
    EXPECT_EQ(ranOn, std::this_thread::get_id());
}

TEST(LoopExecutor, RunsPostsAndTimersOnItsOwnThread) {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::string> seen;
    const auto note = [&](std::string what) {
        std::lock_guard lock(mutex);
        seen.push_back(std::move(what));
        changed.notify_all();
    };
    {
        LoopExecutor executor;
        executor.post([&] { note(executor.isCurrent() ? "post on loop" : "post elsewhere"); });
        auto once = executor.postAfter(0.01, [&] { note("after"); });
        int ticks = 0;
        auto tick = executor.repeating(0.005, [&] {
            if (++ticks == 3)
                note("third tick");
        });
        // Waits up to ten seconds for all three notes. seen is read without the lock only after
        // the executor is destroyed at the end of the block.
        std::unique_lock lock(mutex);
        ASSERT_TRUE(changed.wait_for(lock, std::chrono::seconds(10), [&] { return seen.size() >= 3; }));
        EXPECT_FALSE(executor.isCurrent());
    }
    EXPECT_EQ(seen.front(), "post on loop");
    EXPECT_NE(std::find(seen.begin(), seen.end(), "after"), seen.end());
    EXPECT_NE(std::find(seen.begin(), seen.end(), "third tick"), seen.end());
}
