/*
 * Tests MusicLibrary's static helpers against real folders. musicInboxFolder prefers a chosen
 * folder, falls back to the XDG music folder, and counts only folders that exist. holds decides
 * containment after resolving trailing slashes, "..", and symlinks on either side. addToMusic
 * copies a file from elsewhere into the folder whole and leaves the source in place. A file
 * already inside the folder's tree is left as it is. A name collision gains four hex characters,
 * and a failure leaves nothing staged. The AddToMusic fixture gives each test an empty Music
 * folder inside a fresh parent.
 */
#include "model/MusicLibrary.h"

#include "fixtures/FileSizeLimit.h"
#include "fixtures/FolderNames.h"
#include "fixtures/TestEnvironment.h"
#include "online/LibraryError.h"
#include "platform/files/XdgFolders.h"
#include "support/FileIO.h"

#include <gtest/gtest.h>

#include <set>

using namespace tolvane;
using namespace tolvane::test;

namespace {

// A fresh folder on each call keeps the source outside the library. The timestamped name gives the
// collision test a known stem.
std::filesystem::path copyToAdd(const std::string& contents = "tagged AAC") {
    const auto file = freshFolder("copy") / "mix-2026-03-14_21-05-09.m4a";
    FileIO::writeAtomically(file, contents);
    return file;
}

struct AddToMusic : testing::Test {
    // The parent is fresh, so a later check can require that "Music" is its only entry, with
    // nothing staged beside it.
    std::filesystem::path library = freshFolder("library") / "Music";
    AddToMusic() { std::filesystem::create_directories(library); }
};

} // namespace

// The order of steps matters. With no music folder, both calls give nullopt. Once it exists, a
// chosen folder that is missing falls back to it, and the chosen folder wins only after it is
// created.
TEST(MusicLibrary, TheChosenFolderWinsOverTheMusicFolderAndOnlyExistingOnesCount) {
    const auto music = XdgFolders::music();
    const auto chosen = freshFolder("chosen") / "Library";
    EXPECT_EQ(MusicLibrary::musicInboxFolder(std::nullopt), std::nullopt);
    EXPECT_EQ(MusicLibrary::musicInboxFolder(chosen), std::nullopt);
    std::filesystem::create_directories(music);
    EXPECT_EQ(MusicLibrary::musicInboxFolder(std::nullopt), music);
    EXPECT_EQ(MusicLibrary::musicInboxFolder(chosen), music) << "a chosen folder that is gone";
    std::filesystem::create_directories(chosen);
    EXPECT_EQ(MusicLibrary::musicInboxFolder(chosen), chosen);
}

TEST(MusicLibrary, AFolderHoldsWhatLiesInItsTree) {
    const auto root = freshFolder("tree");
    std::filesystem::create_directories(root / "Music" / "Tolvane" / "Copies");
    std::filesystem::create_directories(root / "Music2");
    std::filesystem::create_directory_symlink(root / "Music", root / "Linked");
    // "Music2" starts with "Music" as a string but is not inside it, so holds must compare path
    // components, not text. The folder itself counts as holding itself.
    const struct {
        std::filesystem::path folder;
        std::filesystem::path path;
        bool holds;
    } cases[] = {
        {root / "Music", root / "Music/Tolvane/Copies/mix.m4a", true},
        {root / "Music/", root / "Music/Tolvane/Copies/mix.m4a", true},
        {root / "Music", root / "Music", true},
        {root / "Music", root / "Music/Tolvane/../mix.m4a", true},
        {root / "Linked", root / "Music/Tolvane/Copies/mix.m4a", true},
        {root / "Music", root / "Linked/Tolvane/mix.m4a", true},
        {root / "Music", root / "Music2/mix.m4a", false},
        {root / "Music", root / "Music/../Music2/mix.m4a", false},
        {root / "Music/Tolvane", root / "Music/mix.m4a", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MusicLibrary::holds(c.folder, c.path), c.holds) << c.folder << " " << c.path;
}

TEST_F(AddToMusic, AFileElsewhereArrivesWholeUnderItsNameAndStays) {
    const auto file = copyToAdd();
    MusicLibrary::addToMusic(file, library);
    EXPECT_EQ(namesIn(library), std::set<std::string>{file.filename().string()}) << "nothing staged is left";
    EXPECT_EQ(FileIO::readAll(library / file.filename()), "tagged AAC");
    EXPECT_EQ(FileIO::readAll(file), "tagged AAC") << "the file itself stays where it is";
    EXPECT_EQ(namesIn(library.parent_path()), std::set<std::string>{"Music"});
}

// library / "" adds a trailing slash. The file must still be recognised as inside the tree, and no
// copy may appear at the top level.
TEST_F(AddToMusic, AFileInTheFoldersTreeIsListedAsItIsAndNotCopied) {
    const auto copies = library / "Tolvane" / "Copies";
    std::filesystem::create_directories(copies);
    const auto file = copies / "mix-2026-03-14_21-05-09.m4a";
    FileIO::writeAtomically(file, "tagged AAC");
    MusicLibrary::addToMusic(file, library / "");
    EXPECT_EQ(namesIn(library), std::set<std::string>{"Tolvane"});
    EXPECT_EQ(namesIn(copies), std::set<std::string>{file.filename().string()});
}

TEST_F(AddToMusic, ATakenNameGetsFourCharactersOfAUuidOnce) {
    const auto file = copyToAdd("new");
    FileIO::writeAtomically(library / file.filename(), "imported before");
    MusicLibrary::addToMusic(file, library);

    auto names = namesIn(library);
    ASSERT_EQ(names.size(), 2u);
    EXPECT_EQ(FileIO::readAll(library / file.filename()), "imported before");
    names.erase(file.filename().string());
    const std::string renamed = *names.begin();
    const std::string stem = file.stem().string() + " ";
    // The stem "mix-2026-03-14_21-05-09" plus a space is 24 characters. Four hex characters and
    // ".m4a" bring the name to 32. The file that was there first keeps its contents.
    ASSERT_EQ(renamed.size(), stem.size() + 4 + 4) << renamed;
    EXPECT_EQ(renamed.substr(0, stem.size()), stem);
    EXPECT_EQ(renamed.substr(renamed.size() - 4), ".m4a");
    for (const char c : renamed.substr(stem.size(), 4))
        EXPECT_TRUE(std::isxdigit(static_cast<unsigned char>(c))) << renamed;
    EXPECT_EQ(FileIO::readAll(library / renamed), "new");
}

// With no folder, the call refuses with a LibraryError, and the source folder still holds only the
// source.
TEST_F(AddToMusic, WithoutAFolderNothingIsTouched) {
    const auto file = copyToAdd();
    try {
        MusicLibrary::addToMusic(file, std::nullopt);
        FAIL() << "there is no music folder";
    } catch (const LibraryError& error) {
        EXPECT_EQ(error.description(), "the music folder is missing");
    }
    EXPECT_EQ(namesIn(file.parent_path()), std::set<std::string>{file.filename().string()});
}

// A 64 KiB file cannot be written under a 4096-byte size limit, so the copy fails with a
// system_error. It must leave no partial file in the library.
TEST_F(AddToMusic, AFullDiskOrAMissingFolderLeavesNothingStaged) {
    const auto file = copyToAdd(std::string(64 * 1024, 'a'));
    {
        FileSizeLimit full(4096);
        EXPECT_THROW(MusicLibrary::addToMusic(file, library), std::system_error);
    }
    EXPECT_TRUE(namesIn(library).empty());

    // With the library folder removed, the call fails rather than recreating the folder, and the
    // parent stays empty.
    std::filesystem::remove(library);
    EXPECT_THROW(MusicLibrary::addToMusic(file, library), std::system_error);
    EXPECT_TRUE(namesIn(library.parent_path()).empty());
}
