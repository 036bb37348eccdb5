#include "recorder/RecorderLock.h"

#include "fixtures/TestEnvironment.h"

#include <gtest/gtest.h>

#include <fcntl.h>

using namespace tolvane;

TEST(RecorderLock, OneHolderAtATimeUntilItLetsGo) {
    const auto file = test::freshFolder() / "new" / "folder" / "recorder.lock";
    auto lock = RecorderLock::take(file);
    ASSERT_TRUE(lock) << "the missing folders are made";
    EXPECT_TRUE(::fcntl(lock->descriptor(), F_GETFD) & FD_CLOEXEC)
        << "a launched program must not inherit the lock";
    EXPECT_FALSE(RecorderLock::take(file));
    EXPECT_TRUE(RecorderLock::isHeld(file));

    auto moved = std::move(*lock);
    lock.reset();
    EXPECT_TRUE(RecorderLock::isHeld(file)) << "moving the lock keeps it";

    { auto gone = std::move(moved); }
    EXPECT_FALSE(RecorderLock::isHeld(file));
    EXPECT_FALSE(RecorderLock::isHeld(file)) << "isHeld() gives the lock back at once";
    EXPECT_TRUE(RecorderLock::take(file));
    EXPECT_TRUE(std::filesystem::exists(file));
    EXPECT_EQ(std::filesystem::file_size(file), 0u);
}

TEST(RecorderLock, AFileThatCannotBeOpenedCountsAsHeld) {
    const auto folder = test::freshFolder();
    EXPECT_FALSE(RecorderLock::take(folder));
    EXPECT_TRUE(RecorderLock::isHeld(folder));
}
