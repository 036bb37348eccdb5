#pragma once

#include <optional>
#include <string>
#include <vector>

namespace tolvane::test {

/**
    The private X server the program's tests run against: an Xvfb that main() starts before the
    application connects, on a display number the server picks and reports once it accepts
    clients. Nothing when Xvfb is not installed; the tests then skip and say so.
*/
namespace XServer {

/** ":N" of the running server. */
std::optional<std::string> display();

/** Runs an X client tool (xdotool, trayer) against the server to its end; false when it failed. */
bool run(const std::string& tool, const std::vector<std::string>& arguments);

/** The first of `name` along PATH. */
std::optional<std::string> find(const std::string& name);

} // namespace XServer
} // namespace tolvane::test

/** Skips the test, visibly, without an X server or without `tool`. */
#define REQUIRE_X_TOOL(tool)                                                                                 \
    do {                                                                                                     \
        if (!tolvane::test::XServer::display())                                                              \
            GTEST_SKIP() << "Xvfb is not installed";                                                         \
        if (!tolvane::test::XServer::find(tool))                                                             \
            GTEST_SKIP() << tool << " is not installed";                                                     \
    } while (false)
