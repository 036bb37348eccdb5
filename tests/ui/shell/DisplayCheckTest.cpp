#include "ui/shell/DisplayCheck.h"

#include <gtest/gtest.h>

#include <map>

namespace tolvane {
namespace {

TEST(DisplayCheck, AnyDisplayOrAnExplicitPlatformWillDo) {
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
    };
    for (const auto& [environment, arguments, has] : cases) {
        const auto variable = [&environment](const char* name) -> const char* {
            const auto found = environment.find(name);
            return found == environment.end() ? nullptr : found->second.c_str();
        };
        EXPECT_EQ(DisplayCheck::hasDisplay(variable, arguments), has)
            << ::testing::PrintToString(environment) << " " << ::testing::PrintToString(arguments);
    }
}

} // namespace
} // namespace tolvane
