// The desktop-integration tests: a private Xvfb, and one application connected to it through the
// xcb platform, as on a real X11 desktop. Without Xvfb the application runs offscreen and every
// test skips. The screen is 1280 × 800, or the size TOLVANE_TEST_SCREEN gives (ctest runs the
// small-screen tests on 1024 × 600).

#include "fixtures/ChildProcess.h"
#include "fixtures/TestEnvironment.h"
#include "ui/style/AppStyle.h"
#include "x11/XServer.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <sstream>

namespace tolvane::test::XServer {
namespace {

std::optional<std::string> runningDisplay;

} // namespace

std::optional<std::string> display() {
    return runningDisplay;
}

std::optional<std::string> find(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::stringstream folders(path != nullptr ? path : "/usr/bin:/bin");
    for (std::string folder; std::getline(folders, folder, ':');) {
        const std::filesystem::path candidate = std::filesystem::path(folder) / name;
        if (::access(candidate.c_str(), X_OK) == 0)
            return candidate.string();
    }
    return std::nullopt;
}

bool run(const std::string& tool, const std::vector<std::string>& arguments) {
    const auto program = find(tool);
    if (!program)
        return false;
    ChildProcess child(*program, arguments);
    while (child.readLine()) {
    }
    const auto status = child.wait(60);
    return status && WIFEXITED(*status) && WEXITSTATUS(*status) == 0;
}

} // namespace tolvane::test::XServer

int main(int argc, char** argv) {
    using namespace tolvane;
    testing::InitGoogleTest(&argc, argv);
    test::isolateEnvironment();
    const bool listing = testing::GTEST_FLAG(list_tests);
    std::unique_ptr<test::ChildProcess> server;
    if (const auto xvfb = test::XServer::find("Xvfb"); xvfb && !listing) {
        // A desktop's screen, or the one TOLVANE_TEST_SCREEN names ("1024x600" for a small laptop's).
        const char* size = std::getenv("TOLVANE_TEST_SCREEN");
        const std::string screen = std::string(size != nullptr && *size != 0 ? size : "1280x800") + "x24";
        // -displayfd: the server picks a free display and writes its number once it accepts clients.
        server = std::make_unique<test::ChildProcess>(
            *xvfb, std::vector<std::string>{"-displayfd", "1", "-screen", "0", screen, "-nolisten", "tcp"});
        if (const auto number = server->readLine(60)) {
            test::XServer::runningDisplay = ":" + *number;
            qputenv("DISPLAY", QByteArray::fromStdString(*test::XServer::runningDisplay));
        }
    }
    qputenv("QT_QPA_PLATFORM", test::XServer::display() ? "xcb" : "offscreen");
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    int result = 0;
    {
        QApplication application(argc, argv);
        AppStyle::apply(application);
        result = RUN_ALL_TESTS();
    }
    server.reset();
    test::removeIsolatedEnvironment();
    return result;
}
