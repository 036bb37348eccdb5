/*
 * Tests moving the AppImage into ~/Applications and what follows from it. install copies the image
 * to the destination and leaves the source in place. It moves an older copy to the trash, unless
 * the callback says a take is recording, in which case it refuses. A failed copy leaves the older
 * copy installed. The copy is made as a new file, never through a link already lying at the
 * temporary name. updateDesktopEntries points the menu entry and an existing login entry at the
 * new path and installs the icon and the take MIME type. relaunch waits for the old pid to end,
 * then starts the new path without any shell reading it.
 */
#include "platform/desktop/AppImageMove.h"

#include "fixtures/ChildProcess.h"
#include "fixtures/DesktopTools.h"
#include "fixtures/FileSizeLimit.h"
#include "fixtures/RecordingProgram.h"
#include "fixtures/TestEnvironment.h"
#include "fixtures/TinyPng.h"
#include "platform/desktop/AutostartEntry.h"
#include "platform/desktop/DesktopEntry.h"
#include "platform/desktop/TakeMimeType.h"
#include "platform/files/XdgFolders.h"
#include "support/FileIO.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>

using namespace tolvane;

namespace {

// Writes the bytes to a test file and makes it owner-executable, the way the running image would
// be.
std::filesystem::path image(const std::string& bytes) {
    const auto path = test::fileWith(bytes, "Tolvane.AppImage");
    std::filesystem::permissions(path, std::filesystem::perms::owner_all);
    return path;
}

std::filesystem::path applications() {
    return XdgFolders::home() / "Applications";
}

// Lists bare file names, so a test can check that no temporary or leftover file sits beside the
// destination.
std::vector<std::filesystem::path> entriesOf(const std::filesystem::path& folder) {
    std::vector<std::filesystem::path> entries;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        entries.push_back(entry.path().filename());
    return entries;
}

} // namespace

// The callback is asked whether a take is recording. With no older copy it cannot block the move.
// With an older copy, a recording take keeps it in place and the call throws.
TEST(AppImageMove, ReplacesAnOlderCopyOnlyWhenNoTakeRecords) {
    const struct {
        bool olderCopy;
        bool recording;
        bool moves;
    } cases[] = {
        {false, false, true},
        {false, true, true}, // nothing there to be recording from
        {true, false, true},
        {true, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "older copy " << c.olderCopy << ", recording " << c.recording);
        // Each case gets a fresh folder, so no case sees another's copy. The trash is shared,
        // though, and the final check relies on that.
        const auto destination = test::freshFolder("apps") / "Applications" / "Tolvane.AppImage";
        if (c.olderCopy) {
            std::filesystem::create_directories(destination.parent_path());
            FileIO::writeAtomically(destination, "old");
        }
        const auto source = image("new");
        const auto move = [&] {
            return AppImageMove::install(source, destination, [&] { return c.recording; });
        };
        if (!c.moves) {
            // The inner try checks the message and then rethrows, so EXPECT_THROW still sees the
            // Failure type.
            EXPECT_THROW(
                try { move(); } catch (const AppImageMove::Failure& failure) {
                    EXPECT_STREQ(failure.what(), "A take is recording from the copy in ~/Applications.");
                    throw;
                },
                AppImageMove::Failure);
            EXPECT_EQ(FileIO::readAll(destination), "old");
            continue;
        }
        EXPECT_EQ(move(), destination);
        EXPECT_EQ(FileIO::readAll(destination), "new");
        EXPECT_EQ(entriesOf(destination.parent_path()),
                  std::vector<std::filesystem::path>{"Tolvane.AppImage"});
        // The installed copy must keep the owner execute bit so that it can be run.
        EXPECT_NE(std::filesystem::status(destination).permissions() & std::filesystem::perms::owner_exec,
                  std::filesystem::perms::none);
        EXPECT_EQ(FileIO::readAll(source), "new"); // the running file stays where it is
    }
    // The replaced copy is in the trash, where the user can get it back.
    EXPECT_EQ(FileIO::readAll(XdgFolders::dataHome() / "Trash" / "files" / "Tolvane.AppImage"), "old");
}

// A 1024-byte file size limit makes copying the 64 KiB image fail partway. The older copy must
// survive, no partial file may remain, and nothing may go to the trash.
TEST(AppImageMove, AFailedCopyKeepsTheOlderCopyInstalled) {
    const auto destination = applications() / "Tolvane.AppImage";
    std::filesystem::create_directories(applications());
    FileIO::writeAtomically(destination, "old");
    const auto source = image(std::string(64 * 1024, 'x'));
    try {
        // The limit lasts only for the try block, so the checks after it run without it.
        const test::FileSizeLimit fullDisk(1024);
        AppImageMove::install(source, destination, [] { return false; });
        ADD_FAILURE() << "the copy went past the limit";
    } catch (const AppImageMove::Failure& failure) {
        // The system's error and the file it was about travel with the words, for the caller to word.
        EXPECT_EQ(failure.code(), std::errc::file_too_large);
        // Only the folder is compared, so the check holds whichever file in ~/Applications the
        // failure names.
        EXPECT_EQ(failure.path().parent_path(), applications());
    }
    EXPECT_EQ(FileIO::readAll(destination), "old");
    EXPECT_EQ(entriesOf(applications()), std::vector<std::filesystem::path>{"Tolvane.AppImage"});
    EXPECT_FALSE(std::filesystem::exists(XdgFolders::dataHome() / "Trash" / "files" / "Tolvane.AppImage"));
}

// A link at the name a copy would take from this process's pid points at a user file. install must
// write its copy elsewhere, leave the file's content and permissions as they were, and leave the
// link in place.
TEST(AppImageMove, TheCopyIsMadeAsANewFileNeverThroughALinkBesideTheDestination) {
    const auto destination = applications() / "Tolvane.AppImage";
    std::filesystem::create_directories(applications());
    const auto usersFile = test::fileWith("the user's notes", "notes.txt");
    std::filesystem::permissions(usersFile,
                                 std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    // Where a copy under a name made from the process's id would go.
    const auto planted = applications() / (".Tolvane.AppImage.moving-" + std::to_string(::getpid()));
    std::filesystem::create_symlink(usersFile, planted);
    const auto source = image("new");
    // The source is owner read and execute, group read and others read. The destination must come
    // out as those bits plus owner write, which makes owner_all.
    std::filesystem::permissions(
        source, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec |
                    std::filesystem::perms::group_read | std::filesystem::perms::others_read);

    EXPECT_EQ(AppImageMove::install(source, destination, [] { return false; }), destination);

    EXPECT_EQ(FileIO::readAll(usersFile), "the user's notes");
    EXPECT_EQ(std::filesystem::status(usersFile).permissions(),
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    EXPECT_EQ(FileIO::readAll(destination), "new");
    // symlink_status inspects the destination itself, so a link at the destination would not pass
    // on its target's permissions.
    EXPECT_EQ(std::filesystem::symlink_status(destination).permissions(),
              std::filesystem::perms::owner_all | std::filesystem::perms::group_read |
                  std::filesystem::perms::others_read)
        << "the image's own permissions, and its owner may run and replace it";
    EXPECT_TRUE(std::filesystem::is_symlink(planted)) << "another's link is left alone";
}

// The program's name holds quotes, $( ), backticks, a backslash and a percent sign, characters
// that a shell or the desktop's Exec rules would treat specially. A login entry already points at
// a copy in Downloads, so it must be repointed, not left behind.
TEST(AppImageMove, TheDesktopEntriesFollowTheMovedCopyWhateverItsName) {
    std::filesystem::create_directories(applications());
    const test::RecordingProgram program(applications() /
                                             "100% it's \"my\" $(touch pwned) `x` \\mix.AppImage",
                                         test::RecordingProgram::Placement::atPath);
    AutostartEntry().install(test::executableFile(test::freshFolder("Downloads") / "Tolvane.AppImage"));

    const auto icon = test::tinyPng();
    AppImageMove::updateDesktopEntries(program.path(), icon);

    const auto menu = XdgFolders::dataHome() / "applications" / "tolvane.desktop";
    // Both the menu entry and the login entry must parse and name exactly the program's path.
    for (const auto& file : {menu, AutostartEntry().file()}) {
        const auto entry = DesktopEntry::read(FileIO::readAll(file).value_or(""));
        ASSERT_TRUE(entry) << file;
        EXPECT_EQ(DesktopEntry::program(*entry), program.path().string()) << file;
    }
    EXPECT_EQ(AutostartEntry().status(), AutostartEntry::Status::enabled);
    // Beside the menu's entry, the icon it names, in the user's theme at the icon's size.
    EXPECT_NE(FileIO::readAll(menu).value_or("").find("\nIcon=tolvane\n"), std::string::npos);
    // The 1x1 icon is installed under the hicolor theme's 1x1 apps folder, named to match the
    // menu's Icon line.
    EXPECT_EQ(FileIO::readAll(XdgFolders::dataHome() / "icons/hicolor/1x1/apps/tolvane.png"),
              std::string(icon.begin(), icon.end()));
    // And the takes' type, which the desktop's own database may not know.
    EXPECT_EQ(FileIO::readAll(XdgFolders::dataHome() / "mime/packages/tolvane.xml"),
              std::string(TakeMimeType::definition()));
    // The menu's entry also takes the links handed to the application.
    const auto menuStarted = test::gioLaunch(menu, {"tolvane://record"});
    const auto loginStarted = test::gioLaunch(AutostartEntry().file());
    if (menuStarted && loginStarted) {
        ASSERT_EQ(*menuStarted, 0) << *FileIO::readAll(menu);
        ASSERT_EQ(*loginStarted, 0) << *FileIO::readAll(AutostartEntry().file());
        auto starts = program.starts(2);
        std::sort(starts.begin(), starts.end());
        EXPECT_EQ(starts, (std::vector<std::vector<std::string>>{
                              {program.path().string()}, {program.path().string(), "tolvane://record"}}));
    }
}

// Without a login entry, updating the entries must not create one.
TEST(AppImageMove, AnUnregisteredLoginItemStaysUnregistered) {
    AppImageMove::updateDesktopEntries(applications() / "Tolvane.AppImage", test::tinyPng());
    EXPECT_EQ(AutostartEntry().status(), AutostartEntry::Status::notRegistered);
}

// The old process is a long sleep, so relaunch can only proceed once the kill ends it. Exactly one
// start with the path as its sole argument, and no pwned file in either folder, show that the path
// was never read by a shell.
TEST(AppImageMove, TheRelaunchWaitsForTheOldProcessThenStartsTheHostilePathAsItIs) {
    const auto folder = test::freshFolder("apps") / "my \"mixes\" $(touch pwned) 'dj' `id`";
    std::filesystem::create_directories(folder);
    const test::RecordingProgram program(folder / "Tolvane $HOME.AppImage",
                                         test::RecordingProgram::Placement::atPath);
    test::ChildProcess oldProcess("/bin/sleep", {"600"});

    AppImageMove::relaunch(oldProcess.pid(), program.path());
    oldProcess.signal(SIGKILL);
    ASSERT_TRUE(oldProcess.wait());

    const auto starts = program.starts();
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_EQ(starts[0], std::vector<std::string>{program.path().string()});
    EXPECT_FALSE(std::filesystem::exists("pwned"));
    EXPECT_FALSE(std::filesystem::exists(folder / "pwned"));
    // The script is argument 1 and holds no part of the path; the path itself is passed separately
    // as argument 3.
    const auto arguments = AppImageMove::relaunchArguments(42, program.path());
    ASSERT_EQ(arguments.size(), 4u);
    EXPECT_EQ(arguments[1].find(folder.string()), std::string::npos) << "the path is no part of the script";
    EXPECT_EQ(arguments[3], program.path().string());
}
