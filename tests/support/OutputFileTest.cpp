/*
 * Tests OutputFile, which puts a new regular file at a path. A symbolic link, dangling or not, or
 * a plain file at that name is replaced and never written through. A pipe or a folder is refused
 * with OutputFile::Error. An OutputFile object holds a temporary file that is removed when the
 * object is destroyed unfinished.
 */
#include "support/OutputFile.h"

#include "fixtures/TestEnvironment.h"
#include "support/FileIO.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace tolvane {
namespace {

namespace fs = std::filesystem;

// Sorts the names so the listing compares equal regardless of directory order.
std::vector<std::string> namesIn(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

TEST(OutputFile, ReplacesAFileOrALinkButNeverWritesThroughTheLink) {
    const auto folder = test::freshFolder();
    const auto own = test::fileWith("the user's own file");
    fs::create_symlink(own, folder / "linked");
    fs::create_symlink(folder / "nowhere", folder / "dangling");
    FileIO::writeAtomically(folder / "plain", "old");

    for (const char* name : {"linked", "dangling", "plain", "new"}) {
        SCOPED_TRACE(name);
        OutputFile::write(folder / name, "picture");
        // symlink_status looks at the name itself, so a link left in place would fail this check.
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(folder / name)));
        EXPECT_EQ(FileIO::readAll(folder / name), "picture");
    }
    EXPECT_TRUE(FileIO::readAll(own) == "the user's own file") << "the link was written through";
    EXPECT_EQ(namesIn(folder), (std::vector<std::string>{"dangling", "linked", "new", "plain"}));
}

TEST(OutputFile, RefusesAPipeOrAFolderAndLeavesNothingBehind) {
    const auto folder = test::freshFolder();
    ASSERT_EQ(::mkfifo((folder / "pipe").c_str(), 0600), 0);
    fs::create_directory(folder / "folder");
    const struct {
        const char* name;
        const char* why;
    } cases[] = {{"pipe", "it is not a regular file"}, {"folder", "Is a directory"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            OutputFile::write(folder / c.name, "picture");
            FAIL() << "written";
        } catch (const OutputFile::Error& error) {
            EXPECT_STREQ(error.what(), c.why);
        }
    }

    {
        const OutputFile unfinished(folder / "unfinished");
        // The object is destroyed without finishing, and the final listing shows its temporary
        // file is gone.
        EXPECT_TRUE(fs::exists(unfinished.temporary()));
    }
    EXPECT_EQ(namesIn(folder), (std::vector<std::string>{"folder", "pipe"}));
}

} // namespace
} // namespace tolvane
