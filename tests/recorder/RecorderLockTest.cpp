/*
 * Tests RecorderLock, an exclusive lock on a file whose holder can be queried. take() makes
 * missing folders and the file, and returns nothing while the lock is taken. It throws for a path
 * that is a directory, a symlink or a FIFO. The object it returns owns a close-on-exec descriptor
 * and keeps the lock across moves until the last owner is destroyed. isHeld() probes without
 * keeping the lock, and isHeldBy() asks the system which pid holds it.
 */
#include "recorder/RecorderLock.h"

#include "fixtures/TestEnvironment.h"
#include "support/FileIO.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

using namespace tolvane;

TEST(RecorderLock, OneHolderAtATimeUntilItLetsGo) {
    const auto file = test::freshFolder() / "new" / "folder" / "recorder.lock";
    auto lock = RecorderLock::take(file);
    ASSERT_TRUE(lock) << "the missing folders are made";
    EXPECT_TRUE(::fcntl(lock->descriptor(), F_GETFD) & FD_CLOEXEC)
        << "a launched program must not inherit the lock";
    // Even the process that already holds the lock cannot take it a second time.
    EXPECT_FALSE(RecorderLock::take(file));
    EXPECT_TRUE(RecorderLock::isHeld(file));

    auto moved = std::move(*lock);
    // Resetting the moved-from optional must not release the lock, because the move carried the
    // descriptor away.
    lock.reset();
    EXPECT_TRUE(RecorderLock::isHeld(file)) << "moving the lock keeps it";

    { auto gone = std::move(moved); }
    // Destroying the last owner releases the lock.
    EXPECT_FALSE(RecorderLock::isHeld(file));
    // Asking twice shows that isHeld() does not keep the lock it takes to probe.
    EXPECT_FALSE(RecorderLock::isHeld(file)) << "isHeld() gives the lock back at once";
    EXPECT_TRUE(RecorderLock::take(file));
    EXPECT_TRUE(std::filesystem::exists(file));
    // The lock file stays in place and empty after release.
    EXPECT_EQ(std::filesystem::file_size(file), 0u);
}

TEST(RecorderLock, AFileThatCannotBeUsedIsToldFromAHeldLock) {
    const auto folder = test::freshFolder();
    // Link targets point into a separate folder, so any file created through a link would show up
    // there.
    const auto outside = test::freshFolder() / "created-through-the-link";
    const struct {
        const char* what;
        std::function<void(const std::filesystem::path&)> plant;
        std::string error; ///< after the path
    } cases[] = {
        {"a folder", [](const auto& path) { std::filesystem::create_directories(path); }, ": Is a directory"},
        {"a dangling link", [&](const auto& path) { std::filesystem::create_symlink(outside, path); },
         ": Too many levels of symbolic links"},
        {"a link to a file",
         [&](const auto& path) {
             FileIO::writeAtomically(outside, "");
             std::filesystem::create_symlink(outside, path);
         },
         ": Too many levels of symbolic links"},
        {"a pipe", [](const auto& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); },
         " as the recorder's lock: it is not a file"},
    };
    for (const auto& c : cases) {
        const auto file = folder / c.what;
        c.plant(file);
        try {
            RecorderLock::take(file);
            ADD_FAILURE() << c.what << " was taken";
        } catch (const std::exception& error) {
            // A symlink fails with ELOOP's text, which shows the path is opened without following
            // a final link; a FIFO gets its own sentence.
            EXPECT_TRUE(std::string(error.what()).ends_with(file.string() + c.error)) << error.what();
        }
        // isHeld() throws for the same files, while isHeldBy() just answers false.
        EXPECT_THROW(RecorderLock::isHeld(file), std::exception) << c.what;
        EXPECT_FALSE(RecorderLock::isHeldBy(file, ::getpid())) << c.what;
        // outside is removed each round, so the next case starts without it and the dangling link
        // really dangles.
        std::filesystem::remove(outside);
    }
    EXPECT_FALSE(std::filesystem::exists(outside)) << "no link's target is created";
}

TEST(RecorderLock, TheSystemNamesTheHolder) {
    const auto file = test::freshFolder() / "recorder.lock";
    EXPECT_FALSE(RecorderLock::isHeldBy(file, ::getpid())) << "free";
    auto lock = RecorderLock::take(file);
    ASSERT_TRUE(lock);
    EXPECT_TRUE(RecorderLock::isHeldBy(file, ::getpid()));
    // The parent holds nothing, and pid 0 is never a holder.
    EXPECT_FALSE(RecorderLock::isHeldBy(file, ::getppid()));
    EXPECT_FALSE(RecorderLock::isHeldBy(file, 0));
}
