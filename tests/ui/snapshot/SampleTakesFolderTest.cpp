// The sample takes folder lives in the shared temporary folder: only the user's own private
// folder is ever removed, and nothing a link points at.

#include "ui/snapshot/SampleTakesFolder.h"
#include "fixtures/TestEnvironment.h"
#include "support/FileIO.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace tolvane {
namespace {

namespace fs = std::filesystem;

// Counts only the .caf entries directly inside `folder`; files in subfolders are not counted.
std::size_t takesIn(const fs::path& folder) {
    std::size_t count = 0;
    for (const auto& entry : fs::directory_iterator(folder))
        count += entry.path().extension() == ".caf";
    return count;
}

// The folder's name holds the effective user id, so users sharing the temporary folder never share
// one. Rebuilding over an existing folder returns the same path, drops left-over.caf and leaves
// exactly three takes. The permission bits, masked with 0777, must be 0700: owner only.
TEST(SampleTakesFolder, IsPrivateToTheUserAndRewrittenWithoutWhatWasThere) {
    EXPECT_NE(SampleTakesFolder::location().filename().string().find(std::to_string(::geteuid())),
              std::string::npos);
    const auto folder = test::freshFolder("samples") / "takes";
    ASSERT_EQ(SampleTakesFolder::rebuild(folder), folder);
    FileIO::writeAtomically(folder / "left-over.caf", "old");
    ASSERT_EQ(SampleTakesFolder::rebuild(folder), folder);
    EXPECT_FALSE(fs::exists(folder / "left-over.caf"));
    EXPECT_EQ(takesIn(folder), 3u);
    struct stat facts {};
    ASSERT_EQ(::stat(folder.c_str(), &facts), 0);
    EXPECT_EQ(facts.st_mode & 0777, 0700u);
}

// A directory symlink at the folder's place makes rebuild fail. The link must stay, and the file
// it points at must keep its content.
TEST(SampleTakesFolder, RefusesALinkAtItsPlaceAndRemovesNothingItPointsAt) {
    const auto root = test::freshFolder("samples");
    const auto precious = root / "precious";
    fs::create_directories(precious);
    FileIO::writeAtomically(precious / "set.caf", "mine");
    fs::create_directory_symlink(precious, root / "takes");
    EXPECT_FALSE(SampleTakesFolder::rebuild(root / "takes"));
    EXPECT_TRUE(fs::is_symlink(root / "takes"));
    EXPECT_EQ(FileIO::readAll(precious / "set.caf"), "mine");
}

// A folder others can enter is refused and its planted file kept. Handing a folder to another user
// with chown needs root, so runs without root skip the second half.
TEST(SampleTakesFolder, RefusesAFolderOthersCanReachOrAnotherUserOwns) {
    const auto root = test::freshFolder("samples");
    const auto open = root / "open";
    fs::create_directories(open);
    fs::permissions(open, fs::perms::owner_all | fs::perms::others_all);
    FileIO::writeAtomically(open / "crafted.caf", "planted");
    EXPECT_FALSE(SampleTakesFolder::rebuild(open));
    EXPECT_EQ(FileIO::readAll(open / "crafted.caf"), "planted");

    if (::geteuid() != 0)
        GTEST_SKIP() << "a folder of another user can only be made as root";
    const auto foreign = root / "foreign";
    fs::create_directories(foreign);
    fs::permissions(foreign, fs::perms::owner_all, fs::perm_options::replace);
    FileIO::writeAtomically(foreign / "crafted.caf", "planted");
    ASSERT_EQ(::chown(foreign.c_str(), 65534, 65534), 0);
    EXPECT_FALSE(SampleTakesFolder::rebuild(foreign));
    EXPECT_EQ(FileIO::readAll(foreign / "crafted.caf"), "planted");
}

} // namespace
} // namespace tolvane
