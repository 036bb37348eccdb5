/*
 * Tests for Trash::move. It moves a path into the home trash under the XDG data folder: the
 * content goes into files, and a .trashinfo record goes into info holding the percent-encoded
 * original path and a local DeletionDate. Names already taken get numbered suffixes. Folders move
 * whole and links move as links. Any failure throws Trash::Failure with a readable message and
 * leaves no record behind.
 */
#include "platform/desktop/Trash.h"

#include "fixtures/ScopedVariable.h"
#include "fixtures/TestEnvironment.h"
#include "platform/files/XdgFolders.h"
#include "support/FileIO.h"
#include "support/Iso8601.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace tolvane;

namespace {

std::filesystem::path homeTrash() {
    return XdgFolders::dataHome() / "Trash";
}

// Reads the record stored for a trashed name; the result is empty when no such record exists.
std::optional<std::string> recordOf(const std::string& name) {
    return FileIO::readAll(homeTrash() / "info" / (name + ".trashinfo"));
}

/** The record's two lines after its header, with the date's digits turned into "9". */
std::string recordShape(const std::string& record) {
    std::string shape;
    const auto date = record.find("DeletionDate=");
    for (std::size_t i = 0; i < record.size(); ++i)
        shape += i > date && std::isdigit(static_cast<unsigned char>(record[i])) ? '9' : record[i];
    return shape;
}

// Counts the entries directly inside a folder. It is used to show that a failed move adds no
// record and no file.
std::size_t entries(const std::filesystem::path& folder) {
    return static_cast<std::size_t>(
        std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator()));
}

} // namespace

TEST(Trash, MovesTheFileIntoTheHomeTrashWithARecordOfWhereItWas) {
    struct Case {
        std::string name;
        std::string encoded; ///< the name as the record's Path holds it
    };
    const Case cases[] = {
        {"Mix 2026-12-14 21-00-00.caf", "Mix%202026-12-14%2021-00-00.caf"},
        {"100% #1 & more?.wav", "100%25%20%231%20%26%20more%3F.wav"},
        {"Jörg.caf", "J%C3%B6rg.caf"},
        {"two\nlines.caf", "two%0Alines.caf"},
        {"-starts with a dash", "-starts%20with%20a%20dash"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto file = test::fileWith("take " + c.name, c.name);
        Trash::move(file);

        EXPECT_FALSE(std::filesystem::exists(file));
        EXPECT_EQ(FileIO::readAll(homeTrash() / "files" / c.name), "take " + c.name);
        const auto record = recordOf(c.name);
        ASSERT_TRUE(record);
        const std::string folder = file.parent_path().string();
        // Only the name part is compared in encoded form; the expected text joins the unencoded
        // folder path with the encoded name.
        EXPECT_EQ(recordShape(*record),
                  "[Trash Info]\nPath=" + folder + "/" + c.encoded + "\nDeletionDate=9999-99-99T99:99:99\n");
    }
    // The empty name checks the Trash folder itself; files and info must also be readable by the
    // owner only, with mode 0700.
    for (const char* folder : {"", "files", "info"}) {
        struct stat info {};
        ASSERT_EQ(::stat((homeTrash() / folder).c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0700u) << "the trash is private: " << folder;
    }
}

TEST(Trash, NeverReplacesWhatTheTrashHoldsAlready) {
    const auto first = test::fileWith("first", "Mix.caf");
    const auto second = test::fileWith("second", "Mix.caf");
    const auto third = test::fileWith("third", "Mix.caf");
    Trash::move(first);
    // Another program left a file without a record under the next name.
    FileIO::writeAtomically(homeTrash() / "files" / "Mix-2.caf", "stray");
    Trash::move(second);
    Trash::move(third);

    EXPECT_EQ(FileIO::readAll(homeTrash() / "files" / "Mix.caf"), "first");
    EXPECT_EQ(FileIO::readAll(homeTrash() / "files" / "Mix-2.caf"), "stray");
    EXPECT_EQ(FileIO::readAll(homeTrash() / "files" / "Mix-3.caf"), "second");
    // Duplicates are numbered from -2, placed before the extension, and a number is skipped when
    // either the file or the record name is taken.
    EXPECT_EQ(FileIO::readAll(homeTrash() / "files" / "Mix-4.caf"), "third");
    EXPECT_FALSE(recordOf("Mix-2.caf"));
    EXPECT_NE(recordOf("Mix-3.caf")->find("Path=" + second.string() + "\n"), std::string::npos);
    EXPECT_NE(recordOf("Mix-4.caf")->find("Path=" + third.string() + "\n"), std::string::npos);
}

TEST(Trash, MovesFoldersWholeAndLinksRatherThanWhatTheyPointTo) {
    const auto folder = test::freshFolder("takes") / "Old takes";
    std::filesystem::create_directories(folder / "inside");
    FileIO::writeAtomically(folder / "inside" / "Mix.caf", "take");
    // A trailing slash on a folder does not change the name it is trashed under.
    Trash::move(folder.string() + "/");
    EXPECT_EQ(FileIO::readAll(homeTrash() / "files" / "Old takes" / "inside" / "Mix.caf"), "take");
    EXPECT_TRUE(recordOf("Old takes"));

    const auto target = test::fileWith("kept", "Target.caf");
    const auto link = target.parent_path() / "Link.caf";
    std::filesystem::create_symlink(target, link);
    Trash::move(link);
    // The link itself is moved, and its target stays in place with its content unchanged.
    EXPECT_TRUE(std::filesystem::is_symlink(homeTrash() / "files" / "Link.caf"));
    EXPECT_EQ(FileIO::readAll(target), "kept");
}

TEST(Trash, SaysWhyAFileStayedAndLeavesNoRecordBehind) {
    const auto missing = test::freshFolder("takes") / "Gone.caf";
    try {
        Trash::move(missing);
        ADD_FAILURE() << "a missing file was trashed";
    } catch (const Trash::Failure& failure) {
        EXPECT_EQ(std::string(failure.what()),
                  "Gone.caf could not be moved to the trash: No such file or directory.");
    }

    // The trash cannot go into itself: the rename fails after the record was made.
    Trash::move(test::fileWith("x", "First.caf"));
    const auto records = entries(homeTrash() / "info");
    const auto files = entries(homeTrash() / "files");
    try {
        // Renaming the trash into its own files folder fails with EINVAL. The record has already
        // been written by then, so the unchanged counts show it was removed again.
        Trash::move(homeTrash());
        ADD_FAILURE() << "the trash went into itself";
    } catch (const Trash::Failure& failure) {
        EXPECT_EQ(std::string(failure.what()), "Trash could not be moved to the trash: Invalid argument.");
    }
    EXPECT_EQ(entries(homeTrash() / "info"), records);
    EXPECT_EQ(entries(homeTrash() / "files"), files);
}

TEST(Trash, DatesTheRecordInTheZoneTheSystemHasAtThatMoment) {
    const struct {
        const char* zone;
        std::chrono::minutes offset;
    } zones[] = {{"JST-9", std::chrono::minutes(9 * 60)}, {"IST-5:30", std::chrono::minutes(5 * 60 + 30)}};
    // Only the variable changes, as when the system's zone changes under a running application.
    for (const auto& z : zones) {
        SCOPED_TRACE(z.zone);
        const test::ScopedVariable zone("TZ", z.zone);
        // Builds the local time the record should show, by shifting UTC by the zone's offset and
        // dropping the last character of the formatted text. The fixed-width form makes a plain
        // string comparison order the times correctly.
        const auto wallClock = [&](SystemTime at) {
            const auto text = Iso8601::format(at + z.offset);
            return "DeletionDate=" + text.substr(0, text.size() - 1) + "\n";
        };
        const auto name = std::string("Mix ") + z.zone + ".caf";
        const auto before = wallClock(std::chrono::system_clock::now());
        Trash::move(test::fileWith("take", name));
        const auto after = wallClock(std::chrono::system_clock::now());

        const auto record = *recordOf(name);
        const auto date = record.substr(record.find("DeletionDate="));
        // The date must lie between the two readings. That holds only if move reads the zone at
        // the time of the move, not once when the program starts.
        EXPECT_GE(date, before);
        EXPECT_LE(date, after);
    }
}
