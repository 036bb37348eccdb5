/*
 * Launches the built Tolvane binary with Qt's offscreen platform and expects it still running
 * after 1.5 seconds, printing its stderr if it ended early, then expects SIGTERM to kill it by
 * that signal rather than by a normal exit.
 */
#include "fixtures/ChildProcess.h"
#include "fixtures/TestEnvironment.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <sstream>
#include <sys/wait.h>

namespace tolvane {
namespace {

TEST(TolvaneApplication, StartsOnTheBuiltInMachineAndRunsUntilTerminated) {
    const auto log = test::freshFolder("app") / "stderr";
    test::ChildProcess application(test::binaryDir() / "bin" / "Tolvane", {},
                                   {{{"QT_QPA_PLATFORM", "offscreen"}}, log});
    // Long enough to open the window and meter the deck for a while.
    const auto early = application.wait(1.5);
    std::stringstream output;
    output << std::ifstream(log).rdbuf();
    ASSERT_FALSE(early) << "ended on its own: " << output.str();
    application.signal(SIGTERM);
    const auto status = application.wait();
    ASSERT_TRUE(status);
    // A handler that caught SIGTERM and exited normally would fail here, because WIFSIGNALED
    // requires death by the signal itself.
    EXPECT_TRUE(WIFSIGNALED(*status) && WTERMSIG(*status) == SIGTERM) << *status;
}

} // namespace
} // namespace tolvane
