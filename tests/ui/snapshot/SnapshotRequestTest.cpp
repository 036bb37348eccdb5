// How a snapshot run reads its scene from the whole command line.

#include "ui/snapshot/SnapshotRequest.h"

#include <gtest/gtest.h>

namespace tolvane {
namespace {

using Scene = SnapshotRequest::Scene;

// One parse case: the words appended after the fixed program and snapshot prefix, and the scene
// and pieces expected back.
struct Case {
    std::vector<std::string> arguments; ///< after the program and "--snapshot out.png"
    Scene scene;
    std::vector<std::string> pieces;
};

// No --scene, or one with no value, gives deck. An empty value or one of colons only gives main
// with no pieces. Values split at colons with empty pieces dropped, so "setup::club" gives
// {"setup", "club"}. Only the first --scene counts. Names match case by case, so "Main" and
// unknown names fall to rig.
TEST(SnapshotRequest, NamesTheSceneFromTheFirstSceneOption) {
    const Case cases[] = {
        {{}, Scene::deck, {}},
        {{"--scene"}, Scene::deck, {}},
        {{"--scene", ""}, Scene::main, {}},
        {{"--scene", ":::"}, Scene::main, {}},
        {{"--scene", "main"}, Scene::main, {"main"}},
        {{"--scene", "playback-advanced"}, Scene::playbackAdvanced, {"playback-advanced"}},
        {{"--scene", "settings-full", "--scene", "icon"}, Scene::settingsFull, {"settings-full"}},
        {{"--scene", "setup::club"}, Scene::setup, {"setup", "club"}},
        {{"--scene", "report:dark"}, Scene::report, {"report", "dark"}},
        {{"--scene", "Main"}, Scene::rig, {"Main"}},
        {{"--scene", "playing"}, Scene::rig, {"playing"}},
        {{"--scene", "plug:turntables"}, Scene::rig, {"plug", "turntables"}},
    };
    // The prefix is added to every case so parse sees the whole command line.
    for (const auto& c : cases) {
        std::vector<std::string> arguments{"Tolvane", "--snapshot", "out.png"};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        const auto request = SnapshotRequest::parse(arguments);
        EXPECT_EQ(request.scene, c.scene) << testing::PrintToString(c.arguments);
        EXPECT_EQ(request.pieces, c.pieces) << testing::PrintToString(c.arguments);
    }
}

// --idle counts even before the program's name. --takes-folder as the last word, with no value
// after it, leaves takesFolder empty.
TEST(SnapshotRequest, ReadsIdleAnywhereAndTheTakesFolderOnlyWithAValue) {
    const auto idle = SnapshotRequest::parse({"--idle", "Tolvane", "--snapshot", "out.png"});
    EXPECT_TRUE(idle.idle);
    EXPECT_FALSE(idle.takesFolder);
    EXPECT_FALSE(SnapshotRequest::parse({"Tolvane", "--scene", "takes", "--takes-folder"}).takesFolder);
    EXPECT_EQ(SnapshotRequest::parse({"Tolvane", "--takes-folder", "mine", "--scene", "takes"}).takesFolder,
              std::filesystem::path("mine"));
}

// The stage comes from the second piece: an optional sign and whole digits, not 0, within range.
// "2x", an overflowing number and the other rejected forms give stage 0 and no rig. A valid stage
// takes its rig from the third piece, or "controller-tablet" when there is none, so
// "setup:-1:club" gives -1 and club.
TEST(SnapshotRequest, GivesTheGuideAStageAndRigOnlyForAWholeNonZeroNumber) {
    struct GuideCase {
        std::string value;
        int stage;
        std::optional<std::string> rig;
    };
    const GuideCase cases[] = {
        {"setup", 0, std::nullopt},          {"setup::club", 0, std::nullopt},
        {"setup:0:club", 0, std::nullopt},   {"setup:2", 2, "controller-tablet"},
        {"setup:2:club", 2, "club"},         {"setup:+3", 3, "controller-tablet"},
        {"setup:-1:club", -1, "club"},       {"setup:2x", 0, std::nullopt},
        {"setup:\xd9\xa2", 0, std::nullopt}, {"setup:99999999999999999999", 0, std::nullopt},
    };
    for (const auto& c : cases) {
        const auto guide = SnapshotRequest::parse({"Tolvane", "--scene", c.value}).guide();
        EXPECT_EQ(guide.stage, c.stage) << c.value;
        EXPECT_EQ(guide.rig, c.rig) << c.value;
    }
}

// dark() holds only for the exact lowercase variant "dark". rigId falls back to
// "controller-tablet" when the scene has no second piece.
TEST(SnapshotRequest, DarkOnlyForTheVariantDarkAndRigsDefaultToTheControllerTablet) {
    EXPECT_TRUE(SnapshotRequest::parse({"--scene", "nomail:dark"}).dark());
    EXPECT_FALSE(SnapshotRequest::parse({"--scene", "nomail:Dark"}).dark());
    EXPECT_FALSE(SnapshotRequest::parse({"--scene", "nomail"}).dark());
    EXPECT_EQ(SnapshotRequest::parse({"--scene", "plug"}).rigId(), "controller-tablet");
    EXPECT_EQ(SnapshotRequest::parse({"--scene", "pick:turntables"}).rigId(), "turntables");
}

} // namespace
} // namespace tolvane
