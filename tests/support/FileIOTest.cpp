/*
 * Tests FileIO on real folders. writeAtomically replaces a file as a whole so that an open reader
 * keeps the old contents. It keeps the old permission bits, leaves no temporary file and refuses a
 * target that is not a file. moveWithoutReplacing and moveAside never overwrite an existing name.
 * Every failure surfaces as std::system_error carrying an errc code.
 */
#include "support/FileIO.h"

#include "support/UniqueFd.h"

#include "fixtures/TestEnvironment.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace tolvane;

namespace {

// Counts entries in a folder, so a test can show that no temporary or extra file was left behind.
std::size_t entries(const std::filesystem::path& folder) {
    std::size_t n = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(folder))
        ++n;
    return n;
}

} // namespace

TEST(FileIO, ReplacesAndKeepsPermissions) {
    // Both durability modes are held to the same visible behaviour.
    for (const auto durability : {FileIO::Durability::flushed, FileIO::Durability::atomicOnly}) {
        SCOPED_TRACE(durability == FileIO::Durability::flushed ? "flushed" : "atomic only");
        const auto folder = test::freshFolder();
        const auto path = folder / "state.json";
        // The file does not exist yet, so readAll gives an empty optional.
        EXPECT_FALSE(FileIO::readAll(path));

        FileIO::writeAtomically(path, "first", durability);
        EXPECT_EQ(FileIO::readAll(path), "first");
        struct stat info {};
        ASSERT_EQ(::stat(path.c_str(), &info), 0);
        // A file created where none existed gets mode 0644.
        EXPECT_EQ(info.st_mode & 0777, 0644u);

        // A reader that opened the old file before the replacement reads it whole.
        const UniqueFd reader(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
        ::chmod(path.c_str(), 0600);
        // The old file was changed to 0600, and the replacement must take over that mode. The
        // reader opened earlier still reads the five old bytes, because the name now points to a
        // new file.
        FileIO::writeAtomically(path, std::string(200000, 'x'), durability);
        EXPECT_EQ(FileIO::readAll(path)->size(), 200000u);
        char old[16] = {};
        EXPECT_EQ(::read(reader.get(), old, sizeof old), 5);
        EXPECT_EQ(std::string(old), "first");
        ASSERT_EQ(::stat(path.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0600u);
        EXPECT_EQ(entries(folder), 1u) << "no temporary file may stay behind";

        // Something else at the name is never moved away.
        const auto taken = folder / "taken";
        std::filesystem::create_directory(taken);
        // A directory at the target makes the write throw and leaves the directory in place; a
        // count of 2 shows the temporary file was removed.
        EXPECT_THROW(FileIO::writeAtomically(taken, "x", durability), std::system_error);
        EXPECT_TRUE(std::filesystem::is_directory(taken));
        EXPECT_EQ(entries(folder), 2u);
    }
}

TEST(FileIO, FailedWriteLeavesTheOldFile) {
    const auto folder = test::freshFolder();
    const auto path = folder / "state.json";
    FileIO::writeAtomically(path, "old contents");

    // A file size limit makes the write itself fail part-way, as a full disk would; run in a
    // child so the limit stays there.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Without ignoring SIGXFSZ, going over the size limit would kill the child instead of
        // making the write fail with an error.
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{16, 16};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        try {
            FileIO::writeAtomically(path, std::string(100000, 'n'));
        } catch (const std::system_error&) {
            ::_exit(0);
        }
        ::_exit(1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    // Exit 0 means the write threw system_error, and exit 1 means it returned normally. A death by
    // signal fails WIFEXITED.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the failed write must throw std::system_error";
    EXPECT_EQ(FileIO::readAll(path), "old contents");
    EXPECT_EQ(entries(folder), 1u);
}

TEST(FileIO, MissingFolderThrowsSystemError) {
    const auto path = test::freshFolder() / "no-such-folder" / "state.json";
    EXPECT_THROW(FileIO::writeAtomically(path, "x"), std::system_error);
}

TEST(FileIO, MovingWithoutReplacingRefusesATakenName) {
    const auto folder = test::freshFolder();
    FileIO::writeAtomically(folder / "new.m4a", "new");
    FileIO::writeAtomically(folder / "taken.m4a", "earlier");
    try {
        // The target exists, so the move fails with file_exists and both files keep their
        // contents.
        FileIO::moveWithoutReplacing(folder / "new.m4a", folder / "taken.m4a");
        FAIL() << "the name is taken";
    } catch (const std::system_error& error) {
        EXPECT_EQ(error.code(), std::errc::file_exists);
    }
    EXPECT_EQ(FileIO::readAll(folder / "taken.m4a"), "earlier");
    EXPECT_EQ(FileIO::readAll(folder / "new.m4a"), "new");

    FileIO::moveWithoutReplacing(folder / "new.m4a", folder / "free.m4a");
    EXPECT_EQ(FileIO::readAll(folder / "free.m4a"), "new");
    EXPECT_FALSE(std::filesystem::exists(folder / "new.m4a"));
}

TEST(FileIO, MovingAsideNeverReplacesAnEarlierFile) {
    const auto folder = test::freshFolder();
    const auto log = folder / "log.json";
    // Each round writes a fresh log and moves it aside. The first takes the bare suffix and later
    // rounds get -2 and -3, so no earlier copy is overwritten.
    for (const char* contents : {"first", "second", "third"}) {
        FileIO::writeAtomically(log, contents);
        FileIO::moveAside(log, ".unreadable");
    }
    EXPECT_FALSE(std::filesystem::exists(log));
    EXPECT_EQ(FileIO::readAll(folder / "log.json.unreadable"), "first");
    EXPECT_EQ(FileIO::readAll(folder / "log.json.unreadable-2"), "second");
    EXPECT_EQ(FileIO::readAll(folder / "log.json.unreadable-3"), "third");

    try {
        FileIO::moveAside(log, ".unreadable");
        FAIL() << "a missing file cannot be moved";
    } catch (const std::system_error& error) {
        EXPECT_EQ(error.code(), std::errc::no_such_file_or_directory);
    }
}
