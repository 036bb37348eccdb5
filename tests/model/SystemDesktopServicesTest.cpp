// The desktop services of a Linux desktop against stand-ins: a fake file manager on a private
// session bus and a recording xdg-open first on PATH, never the machine's own.

#include "model/adapters/SystemDesktopServices.h"

#include "fixtures/ChildProcess.h"
#include "fixtures/PrivateBus.h"
#include "fixtures/RecordingProgram.h"
#include "fixtures/ScopedVariable.h"
#include "fixtures/TestEnvironment.h"
#include "model/adapters/ManualBackgroundRunner.h"
#include "platform/desktop/Trash.h"
#include "platform/files/XdgFolders.h"
#include "support/FileIO.h"

#include <gtest/gtest.h>

using namespace tolvane;

namespace {

using Starts = std::vector<std::vector<std::string>>;

struct SystemDesktopServicesTest : testing::Test {
    std::shared_ptr<ManualBackgroundRunner> background = std::make_shared<ManualBackgroundRunner>();
    SystemDesktopServices desktop{background};
    test::RecordingProgram xdgOpen{"xdg-open", test::RecordingProgram::Placement::firstOnPath};
    std::filesystem::path takes = test::freshFolder("Takes Folder");
};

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

} // namespace

TEST_F(SystemDesktopServicesTest, RevealAsksTheFileManagerInTheBackground) {
    PRIVATE_BUS_OR_SKIP(bus, test::PrivateBus::Kind::session);
    auto fileManager = startFileManager({});
    desktop.reveal({takes / "Mix 1.caf"});
    ASSERT_EQ(background->pending(), 1u) << "the bus may first have to start the file manager";
    background->runAll();
    EXPECT_EQ(fileManager->readLine(), "ShowItems ");
    EXPECT_EQ(fileManager->readLine(), addressOf(takes) + "/Mix%201.caf");

    desktop.openURL("https://example.com/"); // a start to wait for: the reveal made none
    EXPECT_EQ(xdgOpen.starts(), (Starts{{xdgOpen.path().string(), "https://example.com/"}}));
}

TEST_F(SystemDesktopServicesTest, RevealOpensTheFolderWhenNoFileManagerShowsTheFile) {
    const auto folderAddress = addressOf(takes);
    desktop.reveal({takes / "Mix 1.caf", "/elsewhere/Mix 2.caf"}); // no session bus at all
    background->runAll();
    EXPECT_EQ(xdgOpen.starts(), (Starts{{xdgOpen.path().string(), folderAddress}}));

    PRIVATE_BUS_OR_SKIP(bus, test::PrivateBus::Kind::session);
    auto refusing = startFileManager({"--refuse"});
    desktop.reveal({takes / "Mix 1.caf"});
    background->runAll();
    EXPECT_EQ(refusing->readLine(), "ShowItems ");
    EXPECT_EQ(xdgOpen.starts(2).size(), 2u);
}

TEST_F(SystemDesktopServicesTest, OpensFoldersAndWebAddressesAndDropsTheRest) {
    desktop.openURL("tolvane://record");
    desktop.openURL("--help");
    desktop.openFolder(takes / "100% live");
    EXPECT_EQ(xdgOpen.starts(), (Starts{{xdgOpen.path().string(), addressOf(takes) + "/100%25%20live"}}));

    test::ScopedVariable noPath("PATH", "/nonexistent");
    EXPECT_NO_THROW(desktop.openURL("https://example.com/")) << "failures are not reported";
}

TEST_F(SystemDesktopServicesTest, TrashesIntoTheDesktopsTrashOrSaysWhyNot) {
    const auto take = takes / "Mix.caf";
    FileIO::writeAtomically(take, "take");
    desktop.trash(take);
    EXPECT_EQ(FileIO::readAll(XdgFolders::dataHome() / "Trash" / "files" / "Mix.caf"), "take");
    try {
        desktop.trash(take);
        ADD_FAILURE() << "a missing take was trashed";
    } catch (const std::exception& failure) {
        EXPECT_EQ(std::string(failure.what()),
                  "Mix.caf could not be moved to the trash: No such file or directory.");
    }
}

TEST_F(SystemDesktopServicesTest, OpensATakeInItsPlayerAndAttachesItToAMail) {
    test::RecordingProgram xdgEmail{"xdg-email", test::RecordingProgram::Placement::firstOnPath};
    desktop.openFile(takes / "Mix 1.caf");
    EXPECT_EQ(xdgOpen.starts(), (Starts{{xdgOpen.path().string(), addressOf(takes) + "/Mix%201.caf"}}));
    desktop.mailFile(takes / "-Mix 1.caf");
    EXPECT_EQ(xdgEmail.starts(),
              (Starts{{xdgEmail.path().string(), "--attach", (takes / "-Mix 1.caf").string()}}));

    test::ScopedVariable noPath("PATH", "/nonexistent");
    EXPECT_NO_THROW(desktop.mailFile(takes / "Mix 1.caf")) << "failures are not reported";
}
