#include "model/MusicLibrary.h"

#include "fixtures/FileSizeLimit.h"
#include "fixtures/FolderNames.h"
#include "fixtures/TestEnvironment.h"
#include "online/LibraryError.h"
#include "platform/files/XdgFolders.h"
#include "support/FileIO.h"
#include "takes/MusicInbox.h"

#include <gtest/gtest.h>

#include <set>

using namespace tolvane;
using namespace tolvane::test;

namespace {

std::filesystem::path copyToAdd(const std::string& contents = "tagged AAC") {
    const auto file = freshFolder("copy") / "mix-2026-03-14_21-05-09.m4a";
    FileIO::writeAtomically(file, contents);
    return file;
}

struct AddToMusic : testing::Test {
    std::filesystem::path inbox = freshFolder("library") / "Automatically Add to Music";
    AddToMusic() { std::filesystem::create_directories(inbox); }
};

} // namespace

TEST(MusicLibrary, TheDefaultInboxWinsOverTheChosenOneAndOnlyExistingOnesCount) {
    const auto standard = MusicInbox::defaultFolder(XdgFolders::music());
    const auto chosen = freshFolder("chosen") / "Automatically Add to Music";
    const auto missing = freshFolder("missing") / "Automatically Add to Music";
    EXPECT_EQ(MusicLibrary::musicInboxFolder(std::nullopt), std::nullopt);
    EXPECT_EQ(MusicLibrary::musicInboxFolder(missing), std::nullopt);
    std::filesystem::create_directories(chosen);
    EXPECT_EQ(MusicLibrary::musicInboxFolder(chosen), chosen);
    std::filesystem::create_directories(standard);
    EXPECT_EQ(MusicLibrary::musicInboxFolder(chosen), standard);
    EXPECT_EQ(MusicLibrary::musicInboxFolder(std::nullopt), standard);
}

TEST_F(AddToMusic, TheFileArrivesWholeUnderItsNameAndStays) {
    const auto file = copyToAdd();
    MusicLibrary::addToMusic(file, inbox);
    EXPECT_EQ(namesIn(inbox), std::set<std::string>{file.filename().string()});
    EXPECT_EQ(FileIO::readAll(inbox / file.filename()), "tagged AAC");
    EXPECT_EQ(FileIO::readAll(file), "tagged AAC") << "the file itself stays where it is";
    EXPECT_EQ(namesIn(inbox.parent_path()), std::set<std::string>{inbox.filename().string()})
        << "nothing staged is left";
}

TEST_F(AddToMusic, ATakenNameGetsFourCharactersOfAUuidOnce) {
    const auto file = copyToAdd("new");
    FileIO::writeAtomically(inbox / file.filename(), "imported before");
    MusicLibrary::addToMusic(file, inbox);

    auto names = namesIn(inbox);
    ASSERT_EQ(names.size(), 2u);
    EXPECT_EQ(FileIO::readAll(inbox / file.filename()), "imported before");
    names.erase(file.filename().string());
    const std::string renamed = *names.begin();
    const std::string stem = file.stem().string() + " ";
    ASSERT_EQ(renamed.size(), stem.size() + 4 + 4) << renamed;
    EXPECT_EQ(renamed.substr(0, stem.size()), stem);
    EXPECT_EQ(renamed.substr(renamed.size() - 4), ".m4a");
    for (const char c : renamed.substr(stem.size(), 4))
        EXPECT_TRUE(std::isxdigit(static_cast<unsigned char>(c))) << renamed;
    EXPECT_EQ(FileIO::readAll(inbox / renamed), "new");
}

TEST_F(AddToMusic, TheDefaultInboxWrittenWithASlashStagesBesideIt) {
    const auto standard = MusicInbox::defaultFolder(XdgFolders::music());
    std::filesystem::create_directories(standard);
    const auto file = copyToAdd();
    MusicLibrary::addToMusic(file, standard);
    EXPECT_EQ(namesIn(standard), std::set<std::string>{file.filename().string()});
    EXPECT_EQ(namesIn(standard.parent_path().parent_path()),
              std::set<std::string>{"Automatically Add to Music.localized"});
}

TEST_F(AddToMusic, WithoutAnInboxNothingIsTouched) {
    const auto file = copyToAdd();
    try {
        MusicLibrary::addToMusic(file, std::nullopt);
        FAIL() << "there is no inbox";
    } catch (const LibraryError& error) {
        EXPECT_EQ(error.description(), "Music's Automatically Add to Music folder is missing");
    }
    EXPECT_EQ(namesIn(file.parent_path()), std::set<std::string>{file.filename().string()});
}

TEST_F(AddToMusic, AFullDiskOrAMissingInboxLeavesNothingStaged) {
    const auto file = copyToAdd(std::string(64 * 1024, 'a'));
    {
        FileSizeLimit full(4096);
        EXPECT_THROW(MusicLibrary::addToMusic(file, inbox), std::system_error);
    }
    EXPECT_TRUE(namesIn(inbox).empty());
    EXPECT_EQ(namesIn(inbox.parent_path()), std::set<std::string>{inbox.filename().string()});

    std::filesystem::remove(inbox);
    EXPECT_THROW(MusicLibrary::addToMusic(file, inbox), std::system_error);
    EXPECT_TRUE(namesIn(inbox.parent_path()).empty());
}
