/*
 * Tests two ways of running background work and handing results back on an executor.
 * ThreadPoolRunner runs jobs on real threads, runs their completions on the ManualExecutor, and
 * waits for started jobs when it is destroyed. ManualBackgroundRunner holds jobs until the test
 * runs them by index or all at once, which gives tests a fixed order. drainWithin polls the
 * executor so that completions posted from other threads are run on the test thread without
 * hanging forever.
 */
#include "model/adapters/ManualBackgroundRunner.h"
#include "model/adapters/ThreadPoolRunner.h"

#include "capture/CaptureError.h"
#include "support/ManualExecutor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

using namespace tolvane;

namespace {

/** Waits for work that real threads post back; fails instead of hanging when it never comes. */
bool drainWithin(ManualExecutor& executor, std::size_t expected,
                 std::chrono::seconds limit = std::chrono::seconds(10)) {
    // Keeps draining until the expected number of posted jobs has run or the limit passes. It
    // returns whether the count was reached exactly.
    const auto deadline = std::chrono::steady_clock::now() + limit;
    std::size_t ran = 0;
    while (ran < expected && std::chrono::steady_clock::now() < deadline) {
        ran += executor.drain();
        std::this_thread::yield();
    }
    return ran == expected;
}

// Turns a captured error back into its what() text so the test can compare messages.
std::string messageOf(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return e.what();
    }
}

} // namespace

// The work must run off the test thread and the completion on it, since draining happens on the
// test thread. A job that throws must arrive as a failed Outcome that carries the original
// exception.
TEST(ThreadPoolRunner, RunsWorkAwayFromTheExecutorAndHandsTheOutcomeBack) {
    ManualExecutor executor;
    ThreadPoolRunner runner;
    const auto executorThread = std::this_thread::get_id();
    std::thread::id workedOn;
    std::thread::id doneOn;
    std::optional<int> value;
    std::string error;

    runner.run(
        executor,
        [&] {
            workedOn = std::this_thread::get_id();
            return 42;
        },
        [&](Outcome<int> outcome) {
            doneOn = std::this_thread::get_id();
            value = outcome.value();
        });
    runner.run(
        executor, []() -> int { throw CaptureError("the recorder did not start"); },
        [&](Outcome<int> outcome) {
            ASSERT_FALSE(outcome.succeeded());
            error = messageOf(outcome.error());
        });

    ASSERT_TRUE(drainWithin(executor, 2));
    EXPECT_NE(workedOn, executorThread);
    EXPECT_EQ(doneOn, executorThread);
    EXPECT_EQ(value, 42);
    EXPECT_EQ(error, "the recorder did not start");
}

TEST(ThreadPoolRunner, BlockedJobNeverHoldsUpAnother) {
    ManualExecutor executor;
    ThreadPoolRunner runner;
    std::promise<void> released;
    auto release = released.get_future().share();
    // The first job waits for the second: with one thread for both they would never finish.
    runner.start([release] { release.wait(); });
    runner.start([&released] { released.set_value(); });
    EXPECT_EQ(release.wait_for(std::chrono::seconds(10)), std::future_status::ready);
}

// The runner goes out of scope right after starting 20 jobs of 1 ms each. All 20 must have
// finished by then, so destroying the runner waits for its jobs.
TEST(ThreadPoolRunner, FinishesEveryStartedJobBeforeItIsGone) {
    std::atomic<int> finished{0};
    {
        ThreadPoolRunner runner;
        for (int i = 0; i < 20; ++i)
            runner.start([&finished] {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
                ++finished;
            });
    }
    EXPECT_EQ(finished.load(), 20);
}

// runPending takes an index into the waiting jobs. Running index 1 first runs the stop job and
// posts its completion. Index 0 is then the start job, and after that nothing is left, so the call
// returns false. The log therefore lists stop before start, and each completion runs only when the
// executor is drained.
TEST(ManualBackgroundRunner, RunsJobsInTheOrderTheTestChooses) {
    ManualExecutor executor;
    ManualBackgroundRunner runner;
    std::vector<std::string> log;
    runner.run(
        executor, [&] { log.push_back("start works"); }, [&](auto) { log.push_back("start done"); });
    runner.run(
        executor, [&] { log.push_back("stop works"); }, [&](auto) { log.push_back("stop done"); });
    EXPECT_EQ(runner.pending(), 2u);
    EXPECT_TRUE(log.empty());

    EXPECT_TRUE(runner.runPending(1));
    EXPECT_EQ(executor.drain(), 1u);
    EXPECT_TRUE(runner.runPending(0));
    EXPECT_FALSE(runner.runPending(0));
    executor.drain();
    EXPECT_EQ(log, (std::vector<std::string>{"stop works", "stop done", "start works", "start done"}));
}

// A job started from inside a running job is also run by runAll, after the jobs already waiting,
// which gives the order 1, 2, 3 and a count of 3.
TEST(ManualBackgroundRunner, RunAllAlsoRunsJobsStartedByJobs) {
    ManualBackgroundRunner runner;
    std::vector<int> ran;
    runner.start([&] {
        ran.push_back(1);
        runner.start([&] { ran.push_back(3); });
    });
    runner.start([&] { ran.push_back(2); });
    EXPECT_EQ(runner.runAll(), 3u);
    EXPECT_EQ(ran, (std::vector<int>{1, 2, 3}));
}
