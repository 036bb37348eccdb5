// Every snapshot scene drawn by the application built with AddressSanitizer and
// UndefinedBehaviorSanitizer: a scene that reads freed memory, leaks or meets undefined behaviour
// while it is built, drawn or torn down fails here, where the release build would hide it. A
// program of the sanitized build alone.

#include "fixtures/ChildProcess.h"
#include "fixtures/TestEnvironment.h"
#include "support/FileIO.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

namespace tolvane {
namespace {

namespace fs = std::filesystem;

struct Scene {
    std::string name; ///< the test's name
    std::vector<std::string> arguments;
};

/** The scenes as the README lists them, the guide at each of its stages. */
const Scene scenes[] = {
    {"deck", {}},
    {"idleDeck", {"--idle"}},
    {"main", {"--scene", "main"}},
    {"playback", {"--scene", "playback"}},
    {"advanced", {"--scene", "advanced"}},
    {"playbackAdvanced", {"--scene", "playback-advanced"}},
    {"settings", {"--scene", "settings"}},
    {"first", {"--scene", "first"}},
    {"settingsFull", {"--scene", "settings-full"}},
    {"takes", {"--scene", "takes"}},
    {"takesPlaying", {"--scene", "takes:playing"}},
    {"setup", {"--scene", "setup"}},
    {"setupPlug", {"--scene", "setup:1:club"}},
    {"setupListen", {"--scene", "setup:2:club"}},
    {"setupLevel", {"--scene", "setup:3"}},
    {"report", {"--scene", "report"}},
    {"nomail", {"--scene", "nomail:dark"}},
    {"postname", {"--scene", "postname"}},
    {"microphone", {"--scene", "microphone:dark"}},
    {"menu", {"--scene", "menu"}},
    {"icon", {"--scene", "icon"}},
    {"dmg", {"--scene", "dmg"}},
    {"pick", {"--scene", "pick"}},
    {"plug", {"--scene", "plug:turntables"}},
    {"level", {"--scene", "level"}},
};

/** Names the scene in ctest's list, instead of its bytes. */
void PrintTo(const Scene& scene, std::ostream* out) {
    *out << scene.name;
}

class SnapshotUnderSanitizers : public testing::TestWithParam<Scene> {};

TEST_P(SnapshotUnderSanitizers, DrawsTheSceneAndEndsWithoutAFinding) {
    const auto folder = test::freshFolder("snapshot");
    const auto png = folder / "scene.png";
    std::vector<std::string> arguments{"--snapshot", png.string()};
    arguments.insert(arguments.end(), GetParam().arguments.begin(), GetParam().arguments.end());
    test::ChildProcess process(test::binaryDir() / "bin/Tolvane", arguments, {{}, folder / "stderr"});
    const auto status = process.wait(240);
    const auto errors = FileIO::readAll(folder / "stderr").value_or("");
    ASSERT_TRUE(status) << "still drawing after four minutes\n" << errors;
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << errors;
    // Each sanitizer's report names it; UndefinedBehaviorSanitizer's reads "runtime error".
    for (const char* finding : {"Sanitizer", "runtime error:"})
        EXPECT_EQ(errors.find(finding), std::string::npos) << errors;
    EXPECT_TRUE(fs::is_regular_file(png));
}

INSTANTIATE_TEST_SUITE_P(EveryScene, SnapshotUnderSanitizers, testing::ValuesIn(scenes),
                         [](const testing::TestParamInfo<Scene>& info) { return info.param.name; });

} // namespace
} // namespace tolvane
