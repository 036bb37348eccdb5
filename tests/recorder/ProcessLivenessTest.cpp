/*
 * Tests ProcessLiveness. exists() treats a process as present unless the probe's error is ESRCH,
 * and startTime() gives a process's start in seconds since the epoch, which tells it apart from a
 * later process with the same pid. signal() refuses pid 1, 0 and negative pids, and reports a
 * failed send with the system's error text. A zombie still counts for exists() but has no start
 * time. secondsSince1970 reads the wall clock in the same unit, so start times can be compared
 * against it.
 */
#include "recorder/ProcessLiveness.h"

#include "fixtures/CaptureFailure.h"
#include "fixtures/ChildProcess.h"
#include "fixtures/Eventually.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

using namespace tolvane;

namespace {

double secondsSince1970() {
    return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}

} // namespace

TEST(ProcessLiveness, OnlyNoSuchProcessMeansGone) {
    struct Case {
        int result;
        int error;
        bool exists;
    };
    // The two-argument overload judges a probe's return value and errno: EPERM and EINVAL still
    // mean a process may be there, and only ESRCH means gone.
    for (const Case& c :
         {Case{0, 0, true}, Case{-1, ESRCH, false}, Case{-1, EPERM, true}, Case{-1, EINVAL, true}})
        EXPECT_EQ(ProcessLiveness::exists(c.result, c.error), c.exists) << c.result << " " << c.error;

    EXPECT_TRUE(ProcessLiveness::exists(::getpid()));
    EXPECT_TRUE(ProcessLiveness::exists(1));
    // Pid 0 and negative pids address process groups rather than one process, so each must read as
    // absent, as must a pid that endedPid() has already reaped.
    for (const std::int32_t pid : {0, -1, -4242, static_cast<std::int32_t>(test::endedPid())})
        EXPECT_FALSE(ProcessLiveness::exists(pid)) << pid;
}

TEST(ProcessLiveness, StartTimeTellsAProcessFromItsSuccessor) {
    const auto own = ProcessLiveness::startTime(::getpid());
    ASSERT_TRUE(own);
    // The start lies in the past, with one second of slack for rounding.
    EXPECT_LT(*own, secondsSince1970() + 1);
    EXPECT_EQ(ProcessLiveness::startTime(::getpid()), own) << "the same process always gives the same time";

    const double before = secondsSince1970();
    test::ChildProcess child("/bin/sleep", {"30"});
    const auto started = ProcessLiveness::startTime(child.pid());
    ASSERT_TRUE(started);
    // The process table counts in clock ticks from a boot time in whole seconds.
    EXPECT_NEAR(*started, before, 1.5);
    // The child was launched after this process, so its start cannot be earlier.
    EXPECT_GE(*started, *own);

    EXPECT_FALSE(ProcessLiveness::startTime(test::endedPid()));
    EXPECT_FALSE(ProcessLiveness::startTime(0));
}

TEST(ProcessLiveness, AZombieCountsAsGone) {
    test::ChildProcess child("/bin/true", {});
    // Not reaped: once it has run, only its exit status is left in the table.
    ASSERT_TRUE(test::eventually([&] { return !ProcessLiveness::startTime(child.pid()); }));
    // So exists() alone cannot tell a finished child from a live one; the missing start time is
    // what marks it gone.
    EXPECT_TRUE(ProcessLiveness::exists(child.pid())) << "a zombie still answers kill(pid, 0)";
    child.wait();
}

TEST(ProcessLiveness, SignalsOnlyARealOtherProcess) {
    for (const std::int32_t pid : {1, 0, -1, -200}) {
        // Pid 1 and pids that address groups are all refused with a message naming the pid.
        EXPECT_EQ(test::captureFailureOf([&] { ProcessLiveness::signal(pid, SIGINT); }),
                  "refusing to signal pid " + std::to_string(pid));
    }

    const pid_t gone = test::endedPid();
    // A pid that is gone gives the recorder message followed by the error text for ESRCH.
    EXPECT_EQ(test::captureFailureOf([&] { ProcessLiveness::signal(gone, SIGINT); }),
              "cannot signal the recorder (pid " + std::to_string(gone) + "): No such process");

    test::ChildProcess child("/bin/sleep", {"30"});
    ProcessLiveness::signal(child.pid(), SIGTERM);
    const auto status = child.wait();
    ASSERT_TRUE(status);
    // Ending by SIGTERM shows that the signal reached the child.
    EXPECT_TRUE(WIFSIGNALED(*status) && WTERMSIG(*status) == SIGTERM);
}
