// The desktop services of a Linux desktop against stand-ins: a fake file manager on a private
// session bus and stand-ins for xdg-open and xdg-email on PATH, never the machine's own.

#include "model/adapters/SystemDesktopServices.h"

#include "fixtures/ChildProcess.h"
#include "fixtures/PrivateBus.h"
#include "fixtures/RecordingProgram.h"
#include "fixtures/ScopedVariable.h"
#include "fixtures/TestEnvironment.h"
#include "fixtures/model/ModelJobs.h"
#include "model/adapters/ManualBackgroundRunner.h"
#include "platform/desktop/DesktopEntry.h"
#include "platform/desktop/DetachedProcess.h"
#include "platform/desktop/TakeMimeType.h"
#include "platform/desktop/Trash.h"
#include "platform/files/XdgFolders.h"
#include "recorder/TolvanePaths.h"
#include "support/FileIO.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace tolvane;

namespace {

using Starts = std::vector<std::vector<std::string>>;
using Action = DesktopFailure::Action;
using Cause = DesktopFailure::Cause;

// Work given to `background` waits until `runAll`, and every failure is kept in the order it is
// reported.
struct SystemDesktopServicesTest : testing::Test {
    std::shared_ptr<ManualBackgroundRunner> background = std::make_shared<ManualBackgroundRunner>();
    // Built after `background`, which it takes, because members are built in the order they are
    // declared.
    SystemDesktopServices desktop{background};
    std::vector<DesktopFailure> failures;
    std::filesystem::path takes = test::freshFolder("Takes Folder");
    std::filesystem::path take = takes / "Mix 1.caf";

    // The failure callback is set before any test calls the desktop, and the take is written so
    // that calls about it do not fail as not found.
    SystemDesktopServicesTest() {
        desktop.onFailure([this](DesktopFailure failure) { failures.push_back(std::move(failure)); });
        FileIO::writeAtomically(take, "take");
    }
};

// Waits for the program's "ready" line before returning, so the test does not go on before the
// program has started; any other first line throws.
std::unique_ptr<test::ChildProcess> startFileManager(const std::vector<std::string>& arguments) {
    auto fileManager = std::make_unique<test::ChildProcess>(
        test::binaryDir() / "bin" / "tolvane-fake-file-manager", arguments);
    if (fileManager->readLine() != "ready")
        throw std::runtime_error("the fake file manager did not start");
    return fileManager;
}

/** The file address of a folder of the test's own, whose path has no special character but the space. */
std::string addressOf(const std::filesystem::path& folder) {
    std::string address = "file://";
    for (const char c : folder.string())
        address += c == ' ' ? std::string("%20") : std::string(1, c);
    return address;
}

/** Starts in the order of their arguments: the records of a stand-in come in no order. */
Starts sorted(Starts starts) {
    // Records are vectors of strings, so they compare word by word and sort by their arguments.
    std::sort(starts.begin(), starts.end());
    return starts;
}

/** A PATH without xdg-open and xdg-email, as on a system without xdg-utils. */
test::ScopedVariable pathWithoutXdgUtils() {
    // PATH then holds only a new empty folder.
    return test::ScopedVariable("PATH", test::freshFolder("bin").string());
}

} // namespace

TEST_F(SystemDesktopServicesTest, RevealAsksTheFileManagerInTheBackground) {
    // Skips the test when no private session bus can be made.
    PRIVATE_BUS_OR_SKIP(bus, test::PrivateBus::Kind::session);
    test::RecordingProgram xdgOpen{"xdg-open", test::RecordingProgram::Placement::firstOnPath};
    // Started with no arguments, the file manager answers; with "--refuse" it refuses.
    auto fileManager = startFileManager({});
    desktop.reveal({take});
    // The reveal is queued as one job rather than calling the bus on the calling thread.
    ASSERT_EQ(background->pending(), 1u) << "the bus may first have to start the file manager";
    background->runAll();
    // The file manager prints the method it was called with, then the address of each item, with
    // the space of "Mix 1.caf" as %20.
    EXPECT_EQ(fileManager->readLine(), "ShowItems ");
    EXPECT_EQ(fileManager->readLine(), addressOf(takes) + "/Mix%201.caf");

    desktop.openURL("https://example.com/"); // a start to wait for: the reveal made none
    background->runAll();
    EXPECT_EQ(xdgOpen.starts(), (Starts{{xdgOpen.path().string(), "https://example.com/"}}));
    EXPECT_TRUE(failures.empty());
}

TEST_F(SystemDesktopServicesTest, AFolderOpensWithXdgOpenFirstAndTheFileManagerOnTheBusAfter) {
    // The third argument is the status the program ends with; status 3 makes every call to it a
    // failure.
    test::RecordingProgram xdgOpen{"xdg-open", test::RecordingProgram::Placement::firstOnPath, 3};
    std::filesystem::create_directory(takes / "100% live");
    desktop.reveal({take});
    desktop.openFolder(takes / "100% live");
    background->runAll();
    // "100% live" becomes "100%25%20live": the percent sign is escaped as %25 and the space as
    // %20.
    EXPECT_EQ(sorted(xdgOpen.starts(2)),
              (Starts{{xdgOpen.path().string(), addressOf(takes)},
                      {xdgOpen.path().string(), addressOf(takes) + "/100%25%20live"}}))
        << "no session bus: reveal opens the folder";

    // The calls above ran before this bus existed, so there reveal could only fall back to opening
    // the folder.
    PRIVATE_BUS_OR_SKIP(bus, test::PrivateBus::Kind::session);
    auto fileManager = startFileManager({});
    desktop.openFolder(takes);
    background->runAll();
    EXPECT_EQ(fileManager->readLine(), "ShowFolders ") << "xdg-open found no file manager, the bus has one";
    EXPECT_EQ(fileManager->readLine(), addressOf(takes));
    // The openFolder through the bus added no failure to the two from the first part.
    EXPECT_EQ(failures.size(), 2u) << "only the two before the file manager came";
}

TEST_F(SystemDesktopServicesTest, AFileOrFolderNobodyShowsIsAFailureThatSaysWhetherAFileManagerIsThere) {
    PRIVATE_BUS_OR_SKIP(skipWithoutDbus, test::PrivateBus::Kind::session);
    enum class Bus { none, empty, fileManager, refusing };
    enum class Opener { missing, findsNone, works };
    const struct {
        const char* name;
        Bus bus;
        Opener opener;
        std::optional<Cause> cause; ///< none: no failure
    } cases[] = {
        {"no file manager on the bus, no xdg-open", Bus::empty, Opener::missing, Cause::nothingInstalled},
        {"no session bus, xdg-open finds none", Bus::none, Opener::findsNone, Cause::nothingInstalled},
        {"the file manager refuses, xdg-open finds none", Bus::refusing, Opener::findsNone, Cause::refused},
        {"the file manager on the bus works", Bus::fileManager, Opener::missing, std::nullopt},
        {"xdg-open works", Bus::empty, Opener::works, std::nullopt},
    };
    // Each case builds its bus, file manager and PATH anew, and all of them end with the
    // iteration.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::optional<test::PrivateBus> bus;
        if (c.bus != Bus::none)
            bus.emplace(test::PrivateBus::Kind::session);
        std::unique_ptr<test::ChildProcess> fileManager;
        if (c.bus == Bus::fileManager || c.bus == Bus::refusing)
            fileManager = startFileManager(c.bus == Bus::refusing ? std::vector<std::string>{"--refuse"}
                                                                  : std::vector<std::string>{});
        // PATH is emptied before xdg-open is placed, so the only xdg-open is the one placed below,
        // if any.
        auto path = pathWithoutXdgUtils();
        std::optional<test::RecordingProgram> xdgOpen;
        // Status 0 makes xdg-open succeed; status 3 makes it find nothing.
        if (c.opener != Opener::missing)
            xdgOpen.emplace("xdg-open", test::RecordingProgram::Placement::firstOnPath,
                            c.opener == Opener::works ? 0 : 3);

        // Failures build up across calls, so each case starts from none.
        failures.clear();
        desktop.reveal({take});
        desktop.openFolder(takes);
        background->runAll();
        if (!c.cause) {
            EXPECT_TRUE(failures.empty());
            continue;
        }
        // A failing case gives one failure for each call, in the order of the calls.
        ASSERT_EQ(failures.size(), 2u);
        EXPECT_EQ(failures[0].action, Action::reveal);
        EXPECT_EQ(failures[0].files, std::vector<std::filesystem::path>{take});
        EXPECT_EQ(failures[1].action, Action::openFolder);
        EXPECT_EQ(failures[1].files, std::vector<std::filesystem::path>{takes});
        for (const auto& failure : failures) {
            EXPECT_EQ(failure.cause, *c.cause);
            // Even when the bus was tried first, the reason names xdg-open.
            EXPECT_NE(failure.reason.find("xdg-open"), std::string::npos) << failure.reason;
        }
    }
}

TEST_F(SystemDesktopServicesTest, OpeningAndMailFailWhenNothingTakesTheFile) {
    // The name starts with '-', and gio gets it as a file address, "…/-Mix%201.caf", rather than
    // as the bare path.
    const auto take = takes / "-Mix 1.caf";
    FileIO::writeAtomically(take, "take");
    const std::string page = "https://www.mixcloud.com/kay/mix-1/";
    // Both statuses count as nothing installed for each of the three tools.
    for (const int status : {3, 4}) {
        test::RecordingProgram xdgOpen{"xdg-open", test::RecordingProgram::Placement::firstOnPath, status};
        test::RecordingProgram xdgEmail{"xdg-email", test::RecordingProgram::Placement::firstOnPath, status};
        test::RecordingProgram gio{"gio", test::RecordingProgram::Placement::firstOnPath, status};
        failures.clear();
        desktop.openFile(take);
        desktop.openURL(page);
        desktop.mailFile(take);
        background->runAll();
        // Files open through "gio open", web addresses through xdg-open, and mail through
        // "xdg-email --attach" with the plain path.
        EXPECT_EQ(gio.starts(), (Starts{{gio.path().string(), "open", addressOf(takes) + "/-Mix%201.caf"}}));
        EXPECT_EQ(xdgOpen.starts(), (Starts{{xdgOpen.path().string(), page}}));
        EXPECT_EQ(xdgEmail.starts(), (Starts{{xdgEmail.path().string(), "--attach", take.string()}}));
        const auto ended = [status](const char* tool) {
            return std::string(tool) + " ended with status " + std::to_string(status);
        };
        EXPECT_EQ(failures, (std::vector<DesktopFailure>{
                                {Action::openFile, {take}, {}, Cause::nothingInstalled, ended("gio open")},
                                {Action::openURL, {}, page, Cause::nothingInstalled, ended("xdg-open")},
                                {Action::mailFile, {take}, {}, Cause::nothingInstalled, ended("xdg-email")},
                            }));
    }

    // With no tool on PATH, each start fails and the reason carries the system's error text.
    const auto path = pathWithoutXdgUtils();
    failures.clear();
    desktop.openFile(take);
    desktop.openURL(page);
    desktop.mailFile(take);
    // Neither this address nor "--help" is ever opened, so only the first three calls fail.
    desktop.openURL("tolvane://record");
    desktop.openURL("--help");
    background->runAll();
    ASSERT_EQ(failures.size(), 3u) << "an address that is never opened is no failure of the desktop";
    // The third failure is mailFile's, since failures keep the order of the calls.
    EXPECT_EQ(failures[2].reason, "cannot start xdg-email: No such file or directory");
}

TEST_F(SystemDesktopServicesTest, WhatSucceedsIsSilent) {
    test::RecordingProgram xdgOpen{"xdg-open", test::RecordingProgram::Placement::firstOnPath};
    test::RecordingProgram xdgEmail{"xdg-email", test::RecordingProgram::Placement::firstOnPath};
    test::RecordingProgram gio{"gio", test::RecordingProgram::Placement::firstOnPath};
    desktop.openFile(take);
    desktop.openURL("https://example.com/");
    desktop.mailFile(take);
    desktop.openFolder(takes);
    desktop.reveal({take}); // no session bus: the folder opens instead
    background->runAll();
    EXPECT_EQ(gio.starts().size(), 1u);
    // xdg-open is started three times: for the web address, for the folder, and for the folder
    // that reveal opens.
    EXPECT_EQ(xdgOpen.starts(3).size(), 3u);
    EXPECT_EQ(xdgEmail.starts().size(), 1u);
    EXPECT_TRUE(failures.empty());
}

TEST_F(SystemDesktopServicesTest, WhatIsNotThereFailsAsSuchBeforeAnyToolIsAsked) {
    test::RecordingProgram xdgOpen{"xdg-open", test::RecordingProgram::Placement::firstOnPath, 2};
    test::RecordingProgram xdgEmail{"xdg-email", test::RecordingProgram::Placement::firstOnPath, 2};
    const auto gone = takes / "gone.caf";
    // One missing file is enough for the reveal to fail as not found, even though `take` exists.
    desktop.reveal({take, gone});
    desktop.openFolder("/media/dj/Gig/Tolvane");
    desktop.openFile(gone);
    desktop.mailFile(gone);
    desktop.openURL("https://example.com/"); // a start to wait for: the others made none
    background->runAll();
    // Only openURL reached xdg-open; the four calls about missing things were refused before any
    // start.
    EXPECT_EQ(xdgOpen.starts().size(), 1u);
    EXPECT_EQ(xdgEmail.starts(1, 0).size(), 0u);
    // The fifth failure comes from openURL, whose xdg-open ends with status 2; its cause is not
    // checked.
    ASSERT_EQ(failures.size(), 5u);
    for (std::size_t i = 0; i < 4; ++i)
        EXPECT_EQ(failures[i].cause, Cause::notFound) << i;
}

// The whole road of "Open in the Default Player" on a desktop that xdg-open does not know, with
// the takes' type defined for the user as the AppImage's move does and a player the user chose.
TEST_F(SystemDesktopServicesTest, ATakeOpensInThePlayerTheUserChoseForCafAudio) {
    if (!DetachedProcess::find("gio") || !DetachedProcess::find("update-mime-database"))
        GTEST_SKIP() << "gio or update-mime-database is not installed (scripts/deps installs both)";
    // Defines the takes' type for the user so that gio can match the .caf file to it.
    TakeMimeType::installForUser();
    const auto caf = takes / "mix-2026-12-14_21-05-09.caf";
    // The length of 12 is given because the text holds zero bytes, and a string built from the
    // pointer alone would stop at the first of them.
    FileIO::writeAtomically(caf, std::string("caff\0\x01\0\0desc", 12));
    // Placed at a path of its own rather than on PATH; the desktop entry below points at it.
    const test::RecordingProgram player(test::freshFolder("player") / "player",
                                        test::RecordingProgram::Placement::atPath);
    const auto applications = XdgFolders::dataHome() / "applications";
    std::filesystem::create_directories(applications);
    FileIO::writeAtomically(
        applications / "player.desktop",
        DesktopEntry::application(player.path(), "%f", {{"Name", "Player"}, {"MimeType", "audio/x-caf;"}}));
    std::filesystem::create_directories(XdgFolders::configHome());
    // Makes the player the user's default for the type that the desktop entry lists.
    FileIO::writeAtomically(XdgFolders::configHome() / "mimeapps.list",
                            "[Default Applications]\naudio/x-caf=player.desktop\n");

    desktop.openFile(caf);
    background->runAll();
    // The player gets the take's plain path, which is what "%f" in its entry asks for.
    EXPECT_EQ(player.starts(), (Starts{{player.path().string(), caf.string()}}));
    // The message is built only when the check fails, so `front()` is not reached on an empty
    // list.
    EXPECT_TRUE(failures.empty()) << failures.front().reason;
}

TEST_F(SystemDesktopServicesTest, TrashesIntoTheDesktopsTrashOrSaysWhyNot) {
    const auto take = takes / "Mix.caf";
    FileIO::writeAtomically(take, "take");
    // Trashing runs at once, with no background run, and a failure is thrown to the caller rather
    // than reported.
    desktop.trash(take);
    // The take ends up under the data home's Trash/files with the same name and contents.
    EXPECT_EQ(FileIO::readAll(XdgFolders::dataHome() / "Trash" / "files" / "Mix.caf"), "take");
    try {
        // The take is already gone, so this call must throw with the message checked below.
        desktop.trash(take);
        ADD_FAILURE() << "a missing take was trashed";
    } catch (const std::exception& failure) {
        EXPECT_EQ(std::string(failure.what()),
                  "Mix.caf could not be moved to the trash: No such file or directory.");
    }
}

TEST(SystemDesktopServicesInTheModel, ADesktopWithoutAFileManagerGivesTheModelsMessage) {
    PRIVATE_BUS_OR_SKIP(bus, test::PrivateBus::Kind::session);
    const auto path = pathWithoutXdgUtils();
    test::ModelRig rig;
    auto services = rig.services();
    // Replaces the rig's desktop with the system one, running on the rig's own background runner.
    services.desktop = std::make_shared<SystemDesktopServices>(rig.background);
    const auto model = AppModel::make(services, rig.executor, rig.executor);
    const auto take = TolvanePaths::takes() / "mix-2026-03-14_21-05-09.caf";
    std::filesystem::create_directories(take.parent_path());
    FileIO::writeAtomically(take, "take");
    model->setTakes({Take{take, SystemTime{}, 1000, 60, 48000, 2}});
    // With an empty bus and no xdg tools, showing the folder fails as nothing installed, which the
    // model turns into a message naming the take's file and the takes folder.
    model->showTakesFolder();
    // Runs the queued background and executor work until the model has taken in the failure.
    test::settle(rig);
    EXPECT_EQ(model->errorMessage(),
              "No file manager is installed to show mix-2026-03-14_21-05-09.caf. Install "
              "one, such as Files or Dolphin, or open ~/Music/Tolvane yourself.");
}
