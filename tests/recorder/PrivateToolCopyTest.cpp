/*
 * Checks that PrivateToolCopy::of copies an executable into a folder only its owner may use,
 * returns the copy's path, and replaces the copy when the source changes. It also checks that the
 * call returns nothing for a folder others can write or one reached through a directory symlink.
 * The helper tool() makes a file named tolvane with owner read, write and execute, so the copy's
 * execute bit can be checked.
 */
#include "recorder/PrivateToolCopy.h"

#include "fixtures/TestEnvironment.h"
#include "support/FileIO.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace tolvane;

namespace {

std::filesystem::path tool(const std::string& bytes) {
    const auto path = test::fileWith(bytes, "tolvane");
    // Owner-only permissions with execute, so the copy is expected to keep the execute bit from
    // its source.
    std::filesystem::permissions(path, std::filesystem::perms::owner_all);
    return path;
}

} // namespace

TEST(PrivateToolCopy, CopiesTheToolIntoAPrivateFolderAndRenewsAChangedCopy) {
    const auto folder = test::freshFolder("support") / "recorder";
    const auto copy = PrivateToolCopy::of(tool("v1"), folder);
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->parent_path(), folder);
    EXPECT_EQ(FileIO::readAll(*copy), "v1");
    // Masking with perms::all drops the file-type bits, so only the mode is compared, and it must
    // be exactly owner read, write and execute.
    EXPECT_EQ(std::filesystem::status(folder).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_all);
    EXPECT_NE(std::filesystem::status(*copy).permissions() & std::filesystem::perms::owner_exec,
              std::filesystem::perms::none);

    // A second call with different source bytes returns the same path, and the content read
    // afterwards shows the copy was overwritten.
    EXPECT_EQ(PrivateToolCopy::of(tool("v2"), folder), copy);
    EXPECT_EQ(FileIO::readAll(*copy), "v2") << "a newer AppImage brings its own tool";
}

TEST(PrivateToolCopy, RefusesAFolderOthersCouldWriteOrALinkedOne) {
    const auto base = test::freshFolder("support");
    const auto open = base / "open";
    std::filesystem::create_directories(open);
    // perms::all lets group and others write the folder, and that alone must make the call fail.
    std::filesystem::permissions(open, std::filesystem::perms::all);
    EXPECT_FALSE(PrivateToolCopy::of(tool("v1"), open));

    const auto elsewhere = base / "elsewhere";
    ::mkdir(elsewhere.c_str(), 0700);
    // The target folder is owner-only, so the refusal can only come from the path being a symlink.
    std::filesystem::create_directory_symlink(elsewhere, base / "linked");
    EXPECT_FALSE(PrivateToolCopy::of(tool("v1"), base / "linked"));
    // Nothing may be written through the link into its target.
    EXPECT_FALSE(std::filesystem::exists(elsewhere / "tolvane"));
}
