/*
 * Tests RecorderStateStore, which writes RecorderState documents as whole files and reads damaged
 * ones back as nothing. It judges a recorder running only when the stored pid is alive with the
 * stored start time and that same process holds the recorder lock. claimEndOfTake hands the
 * end-of-take work for the application's marked take to exactly one caller and moves the mark to a
 * done file. stateOf builds a state for a given pid and path; for a live pid, the constructor
 * fills in processStart from the process table.
 */
#include "recorder/RecorderStateStore.h"

#include "fixtures/ChildProcess.h"
#include "fixtures/DamagedFiles.h"
#include "fixtures/TestEnvironment.h"
#include "recorder/ProcessLiveness.h"
#include "recorder/RecorderClient.h"
#include "recorder/RecorderLock.h"
#include "recorder/TolvanePaths.h"
#include "support/FileIO.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <latch>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace tolvane;

namespace {

RecorderState stateOf(std::int32_t pid, const std::string& path = "/t/a.caf") {
    return RecorderState(pid, path, "usb-ddj", "DDJ-400", {1, 2}, TakeFormat::caf,
                         std::chrono::system_clock::now());
}

} // namespace

TEST(RecorderStateStore, WritesWholeFilesInFoldersItMakes) {
    const auto file = test::freshFolder() / "a" / "b" / "last-take.json";
    RecorderStateStore::write(stateOf(4242, "/t/first.caf"), file);
    // The second write replaces the first as a whole.
    RecorderStateStore::write(stateOf(4242, "/t/second.caf"), file);
    ASSERT_TRUE(RecorderStateStore::read(file));
    EXPECT_EQ(RecorderStateStore::read(file)->path, "/t/second.caf");

    // A folder where the file should go: the write fails and the old file stays.
    const auto blocked = test::freshFolder() / "recorder.json";
    std::filesystem::create_directories(blocked);
    // A directory where the file should go makes the write fail with a system error.
    EXPECT_THROW(RecorderStateStore::write(stateOf(4242), blocked), std::system_error);
    const auto underFile = file / "recorder.json";
    // A path below a regular file fails with a filesystem_error, and neither failure touches the
    // earlier file.
    EXPECT_THROW(RecorderStateStore::write(stateOf(4242), underFile), std::filesystem::filesystem_error);
    EXPECT_EQ(RecorderStateStore::read(file)->path, "/t/second.caf");
}

TEST(RecorderStateStore, RunningNeedsTheSameLiveProcessAndTheHeldLock) {
    EXPECT_FALSE(RecorderStateStore::running()) << "no file";

    RecorderStateStore::write(stateOf(::getpid()), TolvanePaths::stateFile());
    EXPECT_FALSE(RecorderStateStore::running()) << "a live process whose lock is free";
    {
        // This process is now both the stored pid and the lock holder, the one case running()
        // accepts.
        auto lock = RecorderLock::take(TolvanePaths::lockFile());
        ASSERT_TRUE(lock);
        const auto running = RecorderStateStore::running();
        ASSERT_TRUE(running);
        EXPECT_EQ(running->pid, ::getpid());

        // A start one second later is the start of another process that got the same pid.
        RecorderState reused = stateOf(::getpid());
        *reused.processStart += 1;
        RecorderStateStore::write(reused, TolvanePaths::stateFile());
        EXPECT_FALSE(RecorderStateStore::running()) << "the pid now belongs to another process";

        RecorderState noStart = stateOf(::getpid());
        noStart.processStart.reset();
        RecorderStateStore::write(noStart, TolvanePaths::stateFile());
        EXPECT_FALSE(RecorderStateStore::running()) << "no processStart";

        RecorderStateStore::write(stateOf(test::endedPid()), TolvanePaths::stateFile());
        EXPECT_FALSE(RecorderStateStore::running()) << "a pid that no longer exists";
        EXPECT_TRUE(RecorderLock::isHeld(TolvanePaths::lockFile()))
            << "running() leaves another's lock alone";
    }
    EXPECT_TRUE(std::filesystem::exists(TolvanePaths::stateFile())) << "running() never removes a file";

    // clear() removes the state file, and a second call finds nothing and does nothing.
    RecorderStateStore::clear();
    EXPECT_FALSE(std::filesystem::exists(TolvanePaths::stateFile()));
    RecorderStateStore::clear(); // nothing to remove: ignored
}

TEST(RecorderStateStore, DamagedOrPlantedStateFilesReadAsNoRecorder) {
    auto lock = RecorderLock::take(TolvanePaths::lockFile());
    ASSERT_TRUE(lock);
    // The lock is held and the base document is this process's valid state, so only the planted
    // damage can make the read fail.
    const auto own = JsonValue(stateOf(::getpid()));
    auto lateDate = own;
    // A startedAt far in the future must be rejected.
    lateDate["startedAt"] = "2263-01-01T00:00:00Z";
    auto hugePid = own;
    // The largest 64-bit integer as pid must be rejected rather than narrowed.
    hugePid["pid"] = 9223372036854775807;

    auto damaged = test::damagedFiles(1 << 20);
    for (const auto& document : {lateDate, hugePid})
        damaged.push_back({Json::compact(document), [text = Json::pretty(document)](const auto& path) {
                               FileIO::writeAtomically(path, text);
                           }});
    for (const auto& file : damaged) {
        std::filesystem::remove(TolvanePaths::stateFile());
        file.plant(TolvanePaths::stateFile());
        // Both read() and running() must treat every damaged file as no recorder.
        EXPECT_FALSE(RecorderStateStore::read(TolvanePaths::stateFile())) << file.what;
        EXPECT_FALSE(RecorderStateStore::running()) << file.what;
    }
}

TEST(RecorderStateStore, OnlyTheProcessHoldingTheLockIsTheRecorderAndIsEverSignalled) {
    // A live child that never takes the lock stands for an unrelated process that a stale state
    // happens to name.
    test::ChildProcess bystander("/bin/sleep", {"60"});
    RecorderStateStore::write(stateOf(bystander.pid()), TolvanePaths::stateFile());
    // Its pid and start time match, so only the lock check can show it is not the recorder.
    ASSERT_TRUE(stateOf(bystander.pid()).isRunning());

    const auto lockFile = TolvanePaths::lockFile();
    // Each plant leaves a lock that cannot be used or one that is free: a directory, a dangling
    // symlink, a FIFO, or nothing.
    const std::function<void()> locks[] = {
        [&] { std::filesystem::create_directories(lockFile); }, // cannot be opened
        [&] { std::filesystem::create_symlink("/nonexistent/recorder.lock", lockFile); },
        [&] { ASSERT_EQ(::mkfifo(lockFile.c_str(), 0600), 0); }, [] {}, // a free lock
    };
    for (const auto& plant : locks) {
        std::filesystem::remove_all(lockFile);
        plant();
        EXPECT_FALSE(RecorderStateStore::running()) << lockFile;
        // stop() must not signal the bystander; the state is written again afterwards, since
        // stop() removes a stale one.
        EXPECT_FALSE(RecorderClient::stop(1));
        RecorderStateStore::write(stateOf(bystander.pid()), TolvanePaths::stateFile());
    }
    {
        std::filesystem::remove_all(lockFile);
        auto held = RecorderLock::take(lockFile); // by this process, not the one named
        ASSERT_TRUE(held);
        EXPECT_TRUE(RecorderLock::isHeld(lockFile));
        EXPECT_FALSE(RecorderStateStore::running()) << "a lock held by another process";
        EXPECT_FALSE(RecorderClient::stop(1));
    }

    // Had any of them sent SIGINT, it would be pending or delivered before this later SIGTERM.
    bystander.signal(SIGTERM);
    const auto status = bystander.wait();
    ASSERT_TRUE(status);
    EXPECT_TRUE(WIFSIGNALED(*status) && WTERMSIG(*status) == SIGTERM) << "the bystander was never signalled";
}

TEST(RecorderStateStore, TheEndOfTakeWorkOfAnApplicationsTakeIsClaimedOnce) {
    using Claim = RecorderStateStore::Claim;
    // With no app-take file, nothing is claimed.
    EXPECT_EQ(RecorderStateStore::claimEndOfTake("/t/a.caf"), Claim::unmarked) << "nothing marked";

    RecorderStateStore::write(stateOf(4242, "/t/a.caf"), TolvanePaths::appTakeFile());
    EXPECT_EQ(RecorderStateStore::claimEndOfTake("/t/terminal.caf"), Claim::unmarked)
        << "another take than the one marked";
    // The first claim of the marked path wins and moves the mark to the done file, so the repeat
    // reports claimedBefore.
    EXPECT_EQ(RecorderStateStore::claimEndOfTake("/t/a.caf"), Claim::claimed);
    EXPECT_EQ(RecorderStateStore::claimEndOfTake("/t/a.caf"), Claim::claimedBefore);
    EXPECT_FALSE(std::filesystem::exists(TolvanePaths::appTakeFile()));
    EXPECT_EQ(RecorderStateStore::read(TolvanePaths::appTakeDoneFile())->path, "/t/a.caf");

    // Launches racing for the same take: one of them does its work.
    RecorderStateStore::write(stateOf(4243, "/t/b.caf"), TolvanePaths::appTakeFile());
    constexpr int racers = 8;
    // The latch holds all eight threads until each is ready, so their claims race.
    std::latch ready(racers);
    std::vector<Claim> claims(racers);
    {
        // jthreads join when the vector leaves this scope, so every claim is stored before the
        // counts below.
        std::vector<std::jthread> threads;
        for (int i = 0; i < racers; ++i)
            threads.emplace_back([&, i] {
                ready.arrive_and_wait();
                claims[i] = RecorderStateStore::claimEndOfTake("/t/b.caf");
            });
    }
    // Exactly one of eight wins, and the other seven see claimedBefore.
    EXPECT_EQ(std::ranges::count(claims, Claim::claimed), 1);
    EXPECT_EQ(std::ranges::count(claims, Claim::claimedBefore), racers - 1);
}
