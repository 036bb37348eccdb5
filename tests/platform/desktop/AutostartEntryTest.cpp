/*
 * Tests the login autostart entry. Its file is tolvane.desktop in the autostart folder under the
 * config home; install writes or replaces it and remove deletes it. status reads the file afresh
 * on each call and reports enabled, notRegistered or notFound from its group, Exec, TryExec and
 * enable keys. Other tests check that odd paths are written so that desktop tools start exactly
 * that program, that paths no desktop could start are refused without touching the existing entry,
 * and that file-system errors come back as Failure carrying the system's message.
 */
#include "platform/desktop/AutostartEntry.h"

#include "fixtures/DesktopTools.h"
#include "fixtures/RecordingProgram.h"
#include "fixtures/TestEnvironment.h"
#include "platform/files/XdgFolders.h"
#include "support/FileIO.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

using namespace tolvane;
using Status = AutostartEntry::Status;

namespace {

/** A program the entry can start, in a folder called `folder` inside a fresh one. */
std::filesystem::path programIn(const std::string& folder) {
    // Each call gets its own fresh parent folder, so programs made by different calls never share
    // a path.
    return test::executableFile(test::freshFolder("app") / folder / "Tolvane.AppImage");
}

} // namespace

// Installing twice leaves one entry naming the second path, and removing an entry that is already
// gone does not throw.
TEST(AutostartEntry, LivesInTheAutostartFolderAndComesAndGoesWithTheCalls) {
    const AutostartEntry entry;
    EXPECT_EQ(entry.file(), XdgFolders::configHome() / "autostart" / "tolvane.desktop");
    EXPECT_EQ(entry.status(), Status::notRegistered);

    const auto first = programIn("first");
    entry.install(first);
    EXPECT_EQ(entry.status(), Status::enabled);
    const auto second = programIn("second");
    entry.install(second);
    EXPECT_NE(FileIO::readAll(entry.file())->find(second.string()), std::string::npos)
        << "replaced, not added";

    entry.remove();
    EXPECT_EQ(entry.status(), Status::notRegistered);
    EXPECT_FALSE(std::filesystem::exists(entry.file()));
    EXPECT_NO_THROW(entry.remove()) << "an entry that is not there is removed already";
}

// Hidden=true or an autostart-enabled key set to false gives notRegistered. An Exec naming a
// missing file or left with an open quote gives notFound, as does an entry with no Exec. A TryExec
// decides the outcome whatever Exec holds. A file with no Desktop Entry group gives notRegistered.
TEST(AutostartEntry, ReadsTheStatusFromWhatTheFileSaysNow) {
    const auto program = programIn("app");
    const std::string exec = "Exec=\"" + program.string() + "\"\n";
    const std::pair<std::string, Status> cases[] = {
        {"[Desktop Entry]\nType=Application\n" + exec, Status::enabled},
        {"[Desktop Entry]\n" + exec + "Hidden=true\n", Status::notRegistered},
        {"[Desktop Entry]\n" + exec + "X-GNOME-Autostart-enabled=false\n", Status::notRegistered},
        {"[Desktop Entry]\n" + exec + "Hidden=false\nX-GNOME-Autostart-enabled=true\n", Status::enabled},
        {"[Desktop Entry]\nExec=\"" + program.string() + ".gone\"\n", Status::notFound},
        {"[Desktop Entry]\nExec=\"" + program.string() + "\n", Status::notFound},
        {"[Desktop Entry]\nName=Tolvane\n", Status::notFound},
        // The desktops skip an entry whose TryExec is gone, whatever its Exec starts.
        {"[Desktop Entry]\nTryExec=" + program.string() + "\nExec=/bin/sh -c true\n", Status::enabled},
        {"[Desktop Entry]\nTryExec=" + program.string() + ".gone\n" + exec, Status::notFound},
        {"[Desktop Action Other]\n" + exec, Status::notRegistered},
        {"not a desktop entry", Status::notRegistered},
    };
    const AutostartEntry entry;
    // No install has run yet, so the autostart folder is created before the case texts are
    // written.
    std::filesystem::create_directories(entry.file().parent_path());
    // Each case overwrites the file and is read back at once, so a status kept from an earlier
    // read would fail the next case.
    for (const auto& [text, status] : cases) {
        FileIO::writeAtomically(entry.file(), text);
        EXPECT_EQ(entry.status(), status) << text;
    }
}

// The desktop starts the entry through its own reader: GLib's for GNOME and most others, checked
// here by `gio launch`, with desktop-file-validate holding the file to the rules.
TEST(AutostartEntry, StartsExactlyThatProgramWhateverItsPathHolds) {
    // The names cover quotes, shell expansions, backticks, backslashes, shell operators, non-ASCII
    // text, a leading dash and the percent field codes of the Exec key.
    const std::string folders[] = {
        "Mix Tapes",
        R"(say "hi" and 'bye')",
        "$HOME ${PATH} $(id)",
        "`id` back`quotes",
        R"(back\slash and \" and \\)",
        "semi;colon|pipe&amp<less>more*star?what#hash(paren)~tilde",
        "Jörg’s Mixes 🎧",
        "-starts with a dash",
        "100% Mixes",
        "%u %U %f %% %",
    };
    const AutostartEntry entry;
    for (const auto& folder : folders) {
        SCOPED_TRACE(folder);
        const auto path = test::freshFolder("app") / folder / "Tolvane";
        std::filesystem::create_directories(path.parent_path());
        const test::RecordingProgram program(path, test::RecordingProgram::Placement::atPath);
        entry.install(path);
        EXPECT_EQ(entry.status(), Status::enabled);

        // Validation and launch run only when their helpers return a result. When they do, the
        // tool must succeed and the program must be started once with no arguments.
        if (const auto validated = test::validateEntry(entry.file())) {
            EXPECT_EQ(*validated, 0) << *FileIO::readAll(entry.file());
        }
        if (const auto launched = test::gioLaunch(entry.file())) {
            ASSERT_EQ(*launched, 0) << *FileIO::readAll(entry.file());
            EXPECT_EQ(program.starts(), (std::vector<std::vector<std::string>>{{path.string()}}));
        }
    }
}

// A control character, bytes that are not UTF-8, and a relative path are each refused with a
// message starting as given. The entry installed before stays byte for byte as it was.
TEST(AutostartEntry, RefusesAPathNoDesktopWouldStartAndKeepsTheEntryThere) {
    const AutostartEntry entry;
    const auto installed = programIn("app");
    entry.install(installed);
    const auto before = FileIO::readAll(entry.file());

    const std::pair<std::filesystem::path, std::string> cases[] = {
        {"/home/dj/two\nlines/Tolvane.AppImage",
         "the path of Tolvane holds a line break or another control character"},
        {"/home/dj/\xff\xfe/Tolvane.AppImage", "the path of Tolvane is not UTF-8 text"},
        {"Applications/Tolvane.AppImage", "the desktop needs the full path of Tolvane"},
    };
    for (const auto& [path, words] : cases) {
        try {
            entry.install(path);
            ADD_FAILURE() << path << " was written";
        } catch (const AutostartEntry::Failure& failure) {
            EXPECT_TRUE(std::string(failure.what()).starts_with(words)) << failure.what();
        }
        EXPECT_EQ(FileIO::readAll(entry.file()), before);
    }
}

// A file where the autostart folder belongs makes install fail with the system's reason for the
// folder. A folder at the entry's own path blocks both install and remove, and the folder's
// contents survive.
TEST(AutostartEntry, SaysWhatKeptItFromWritingOrRemovingTheEntry) {
    const auto config = test::freshFolder("config");
    FileIO::writeAtomically(config / "autostart", "a file where the folder belongs");
    const AutostartEntry blocked(config / "autostart" / "tolvane.desktop");
    try {
        blocked.install(programIn("app"));
        ADD_FAILURE() << "written through a file";
    } catch (const AutostartEntry::Failure& failure) {
        EXPECT_EQ(std::string(failure.what()),
                  "cannot create " + (config / "autostart").string() + ": Not a directory");
    }

    // A folder where the entry belongs cannot be removed as a file, nor replaced.
    const auto folder = test::freshFolder("config") / "tolvane.desktop";
    std::filesystem::create_directories(folder / "inside");
    const AutostartEntry occupied(folder);
    EXPECT_THROW(occupied.install(programIn("app")), AutostartEntry::Failure);
    try {
        occupied.remove();
        ADD_FAILURE() << "a folder was removed";
    } catch (const AutostartEntry::Failure& failure) {
        EXPECT_EQ(std::string(failure.what()), "cannot remove " + folder.string() + ": Is a directory");
    }
    EXPECT_TRUE(std::filesystem::exists(folder / "inside"));
}
