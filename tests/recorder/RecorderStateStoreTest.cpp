#include "recorder/RecorderStateStore.h"

#include "fixtures/ChildProcess.h"
#include "fixtures/TestEnvironment.h"
#include "recorder/ProcessLiveness.h"
#include "recorder/RecorderLock.h"
#include "recorder/TolvanePaths.h"
#include "support/FileIO.h"

#include <gtest/gtest.h>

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
    RecorderStateStore::write(stateOf(4242, "/t/second.caf"), file);
    ASSERT_TRUE(RecorderStateStore::read(file));
    EXPECT_EQ(RecorderStateStore::read(file)->path, "/t/second.caf");

    // A folder where the file should go: the write fails and the old file stays.
    const auto blocked = test::freshFolder() / "recorder.json";
    std::filesystem::create_directories(blocked);
    EXPECT_THROW(RecorderStateStore::write(stateOf(4242), blocked), std::system_error);
    const auto underFile = file / "recorder.json";
    EXPECT_THROW(RecorderStateStore::write(stateOf(4242), underFile), std::filesystem::filesystem_error);
    EXPECT_EQ(RecorderStateStore::read(file)->path, "/t/second.caf");
}

TEST(RecorderStateStore, RunningNeedsTheSameLiveProcessAndTheHeldLock) {
    EXPECT_FALSE(RecorderStateStore::running()) << "no file";

    RecorderStateStore::write(stateOf(::getpid()), TolvanePaths::stateFile());
    EXPECT_FALSE(RecorderStateStore::running()) << "a live process whose lock is free";
    {
        auto lock = RecorderLock::take(TolvanePaths::lockFile());
        ASSERT_TRUE(lock);
        const auto running = RecorderStateStore::running();
        ASSERT_TRUE(running);
        EXPECT_EQ(running->pid, ::getpid());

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

    RecorderStateStore::clear();
    EXPECT_FALSE(std::filesystem::exists(TolvanePaths::stateFile()));
    RecorderStateStore::clear(); // nothing to remove: ignored
}
