/*
 * Tests for FileManager, which asks a file manager on the session bus to show files or open
 * folders, passing their paths as percent-encoded file addresses. Each test runs a fake file
 * manager on a private bus. The fake prints "ready", then for every call it receives prints the
 * method name, each address, and "end". When no file manager answers, or one refuses,
 * FileManager::Unavailable is thrown, and absent() tells these two cases apart.
 */
#include "platform/desktop/FileManager.h"

#include "fixtures/ChildProcess.h"
#include "fixtures/PrivateBus.h"
#include "fixtures/TestEnvironment.h"

#include <gtest/gtest.h>

using namespace tolvane;

namespace {

std::filesystem::path fakeFileManager() {
    return test::binaryDir() / "bin" / "tolvane-fake-file-manager";
}

/** What the fake file manager printed for one ShowItems call. */
std::vector<std::string> callSeen(test::ChildProcess& fileManager) {
    std::vector<std::string> lines;
    while (const auto line = fileManager.readLine()) {
        if (*line == "end")
            break;
        lines.push_back(*line);
    }
    return lines;
}

} // namespace

TEST(FileManager, ShowsTheFilesByTheirFileAddresses) {
    PRIVATE_BUS_OR_SKIP(bus, test::PrivateBus::Kind::session);
    test::ChildProcess fileManager(fakeFileManager(), {});
    // The call is made only after the fake has printed "ready".
    ASSERT_EQ(fileManager.readLine(), "ready");

    FileManager::showItems(
        {"/home/dj/Music/Tolvane/Mix 2026-12-14 21-00-00.caf", "/home/dj/100% #1 & Jörg?.wav"});
    // Slashes stay as they are, while a space becomes %20, % becomes %25, # becomes %23, & becomes
    // %26 and ? becomes %3F. The ö becomes its two UTF-8 bytes, %C3%B6.
    EXPECT_EQ(callSeen(fileManager), (std::vector<std::string>{
                                         "ShowItems ",
                                         "file:///home/dj/Music/Tolvane/Mix%202026-12-14%2021-00-00.caf",
                                         "file:///home/dj/100%25%20%231%20%26%20J%C3%B6rg%3F.wav",
                                     }));
}

TEST(FileManager, OpensFoldersByTheirFileAddresses) {
    PRIVATE_BUS_OR_SKIP(bus, test::PrivateBus::Kind::session);
    test::ChildProcess fileManager(fakeFileManager(), {});
    ASSERT_EQ(fileManager.readLine(), "ready");

    FileManager::showFolders({"/home/dj/Music/Tolvane 100%"});
    EXPECT_EQ(callSeen(fileManager),
              (std::vector<std::string>{"ShowFolders ", "file:///home/dj/Music/Tolvane%20100%25"}));
}

TEST(FileManager, IsUnavailableWithoutAnAnsweringFileManager) {
    // Gives the message and absent() of the Unavailable thrown, or nullopt when showItems returns
    // normally.
    const auto unavailability = [] {
        try {
            FileManager::showItems({"/home/dj/Mix.caf"});
        } catch (const FileManager::Unavailable& failure) {
            return std::optional(std::pair(std::string(failure.what()), failure.absent()));
        }
        return std::optional<std::pair<std::string, bool>>();
    };
    // No session bus: the test environment leaves none.
    ASSERT_TRUE(unavailability());
    EXPECT_TRUE(unavailability()->second);

    // A bus with nothing registered on it is still reported as absent.
    PRIVATE_BUS_OR_SKIP(bus, test::PrivateBus::Kind::session);
    ASSERT_TRUE(unavailability());
    EXPECT_TRUE(unavailability()->second) << "none on the bus";

    // The refusing fake answers with an error, so the call fails with absent() false and the error
    // text included in the message.
    test::ChildProcess refusing(fakeFileManager(), {"--refuse"});
    ASSERT_EQ(refusing.readLine(), "ready");
    EXPECT_EQ(
        unavailability(),
        std::pair(std::string("the file manager did not show the files: the folder cannot be shown"), false))
        << "a refusal is no success, and comes from a file manager that is there";
}
