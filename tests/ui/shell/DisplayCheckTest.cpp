/*
 * Tests DisplayCheck's decisions about a graphical display and the recorder command. Each function
 * receives an environment lookup callable, or a PATH string, instead of reading the process
 * environment, so every case in a table is independent. The tests cover hasDisplay,
 * displayForChildren, recorderCommand and noDisplayLine.
 */
#include "ui/shell/DisplayCheck.h"

#include "fixtures/TestEnvironment.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string_view>

namespace tolvane {
namespace {

// Any non-empty DISPLAY, WAYLAND_DISPLAY or QT_QPA_PLATFORM is enough; empty values count as
// unset. So is -platform or -display, with one dash or two, when a value follows it. In the
// "-title" case, "-display" is consumed as the title, so ":1" never counts.
TEST(DisplayCheck, AnyDisplayOrAnExplicitPlatformOrDisplayWillDo) {
    const struct {
        std::map<std::string, std::string> environment;
        std::vector<std::string> arguments;
        bool has;
    } cases[] = {
        {{}, {}, false},
        {{{"DISPLAY", ":0"}}, {}, true},
        {{{"WAYLAND_DISPLAY", "wayland-0"}}, {}, true},
        {{{"QT_QPA_PLATFORM", "offscreen"}}, {}, true},
        {{{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}}, {}, false},
        {{{"HOME", "/home/dj"}}, {"tolvane://record"}, false},
        {{}, {"-platform", "offscreen"}, true},
        {{}, {"--platform", "minimal"}, true},
        {{}, {"-platform"}, false},
        {{}, {"-display", ":70"}, true},
        {{}, {"tolvane://record", "--display", "localhost:10.0"}, true},
        {{}, {"-display"}, false},
        // As Qt reads them: here "-display" is the window's title.
        {{}, {"-title", "-display", ":1"}, false},
    };
    for (const auto& [environment, arguments, has] : cases) {
        // Mimics getenv by returning nullptr for absent names. The pointers stay valid because the
        // map outlives the call.
        const auto variable = [&environment](const char* name) -> const char* {
            const auto found = environment.find(name);
            return found == environment.end() ? nullptr : found->second.c_str();
        };
        EXPECT_EQ(DisplayCheck::hasDisplay(variable, arguments), has)
            << ::testing::PrintToString(environment) << " " << ::testing::PrintToString(arguments);
    }
}

// displayForChildren returns the -display value only when DISPLAY is null or empty. A set ":0"
// wins, no value gives nothing, and three dashes are not the option.
TEST(DisplayCheck, TheDisplayOptionBecomesDisplayForWhatTheApplicationStartsOnlyWhereNoneIsSet) {
    const struct {
        const char* display;
        std::vector<std::string> arguments;
        std::optional<std::string> forChildren;
    } cases[] = {
        {nullptr, {"-display", ":70"}, ":70"},
        {nullptr, {"tolvane://record", "--display", "localhost:10.0"}, "localhost:10.0"},
        {"", {"-display", ":70"}, ":70"},
        {":0", {"-display", ":70"}, std::nullopt},
        {nullptr, {"-platform", "offscreen"}, std::nullopt},
        {nullptr, {"-display"}, std::nullopt},
        {nullptr, {"---display", ":70"}, std::nullopt},
    };
    for (const auto& [display, arguments, forChildren] : cases) {
        // Only DISPLAY is answered; every other name reads as unset.
        const auto variable = [display](const char* name) -> const char* {
            return std::string_view(name) == "DISPLAY" ? display : nullptr;
        };
        EXPECT_EQ(DisplayCheck::displayForChildren(variable, arguments), forChildren)
            << ::testing::PrintToString(arguments);
    }
}

// recorderCommand returns the bare name "tolvane-record" only when that executable sits in a
// folder on PATH. Off PATH, or with no PATH at all, it returns the full path. A folder without
// that executable gives "scripts/record".
TEST(DisplayCheck, NamesTheInstalledRecorderCommandByItsNameOnlyWhereItsFolderIsOnThePath) {
    const auto installed = test::freshFolder("prefix") / "bin";
    test::executableFile(installed / "tolvane-record");
    const auto build = test::freshFolder("build") / "bin";
    test::executableFile(build / "tolvane");
    const auto unusable = test::freshFolder("odd") / "bin";
    test::executableFile(unusable / "tolvane-record");
    // Leaving only owner read removes execute permission, so the file exists but does not count as
    // the recorder.
    std::filesystem::permissions(unusable / "tolvane-record", std::filesystem::perms::owner_read);
    // The empty entry and the trailing slash after the installed folder must not stop the match.
    const std::string onPath = "/usr/bin::" + installed.string() + "/:/bin";
    const struct {
        std::filesystem::path folder;
        const char* path;
        std::string command;
    } cases[] = {
        {installed, onPath.c_str(), "tolvane-record"},
        {installed, "/usr/bin:/bin", (installed / "tolvane-record").string()},
        {installed, nullptr, (installed / "tolvane-record").string()},
        {build, onPath.c_str(), "scripts/record"},
        {unusable, onPath.c_str(), "scripts/record"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DisplayCheck::recorderCommand(c.folder, c.path), c.command)
            << c.folder << " " << (c.path ? c.path : "(no PATH)");
    // The command passed in ends the sentence as the way to record without a display.
    EXPECT_EQ(DisplayCheck::noDisplayLine("tolvane-record"),
              "Tolvane needs a graphical display, and neither DISPLAY nor WAYLAND_DISPLAY is set; "
              "tolvane-record records in the terminal.");
}

} // namespace
} // namespace tolvane
