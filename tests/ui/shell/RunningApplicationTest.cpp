// The application as programs: installed into a prefix, started, handed links and plain starts by
// second processes, recording through the installed recorder tool on a simulated machine.

#include "fixtures/ChildProcess.h"
#include "fixtures/Eventually.h"
#include "fixtures/SimulatedMachine.h"
#include "fixtures/TestEnvironment.h"
#include "model/StandardPreferences.h"
#include "platform/desktop/DetachedProcess.h"
#include "platform/net/LinkHandover.h"
#include "recorder/RecorderStateStore.h"
#include "recorder/TolvanePaths.h"
#include "support/FileIO.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

namespace tolvane {
namespace {

using test::ChildProcess;

bool endedWith(const std::optional<int>& status, int code) {
    return status && WIFEXITED(*status) && WEXITSTATUS(*status) == code;
}

/** Installs the build into a fresh prefix, once per test program. */
const std::filesystem::path& installedPrefix() {
    static const std::filesystem::path prefix = [] {
        const auto folder = test::freshFolder("prefix");
        const auto cmake = DetachedProcess::find("cmake");
        ChildProcess install(cmake.value_or("/usr/bin/cmake"),
                             {"--install", test::binaryDir().string(), "--prefix", folder.string()},
                             {{}, test::freshFolder("install") / "stderr"});
        while (install.readLine(120)) {
        }
        EXPECT_TRUE(endedWith(install.wait(120), 0));
        return folder;
    }();
    return prefix;
}

/** A running application with the given program, on the simulated controller, its stderr kept. */
struct RunningApplication {
    std::filesystem::path log = test::freshFolder("app") / "stderr";
    ChildProcess process;

    explicit RunningApplication(const std::filesystem::path& program)
        : process(program, {}, {{{"QT_QPA_PLATFORM", "offscreen"}}, log}) {
        EXPECT_TRUE(test::eventually([&] { return std::filesystem::exists(LinkHandover::socketPath()); }, 20))
            << FileIO::readAll(log).value_or("");
    }

    /** Starts the program a second time with `arguments` and gives how it ended. */
    static std::optional<int> startAgain(const std::filesystem::path& program,
                                         const std::vector<std::string>& arguments) {
        ChildProcess second(program, arguments, {{{"QT_QPA_PLATFORM", "offscreen"}}, std::nullopt});
        return second.wait(20);
    }
};

void arrangeSetUpMachine() {
    test::useScenario(test::quietControllerScenario());
    std::filesystem::create_directories(StandardPreferences::file().parent_path());
    FileIO::writeAtomically(StandardPreferences::file(), R"({"allowsURLControl": true, "didSetup": true})");
}

std::uintmax_t sizeOf(const std::filesystem::path& file) {
    std::error_code error;
    const auto size = std::filesystem::file_size(file, error);
    return error ? 0 : size;
}

TEST(InstalledApplication, HoldsTheProgramTheToolAValidEntryAndTheIcon) {
    const auto& prefix = installedPrefix();
    EXPECT_TRUE(std::filesystem::is_regular_file(prefix / "bin/Tolvane"));
    EXPECT_TRUE(std::filesystem::is_regular_file(prefix / "libexec/tolvane/tolvane"));
    EXPECT_TRUE(std::filesystem::is_regular_file(prefix / "share/icons/hicolor/256x256/apps/tolvane.png"));
    const auto entry = prefix / "share/applications/tolvane.desktop";
    ASSERT_TRUE(std::filesystem::is_regular_file(entry));
    EXPECT_NE(FileIO::readAll(entry).value_or("").find("MimeType=x-scheme-handler/tolvane;"),
              std::string::npos);

    const auto validator = DetachedProcess::find("desktop-file-validate");
    if (!validator)
        GTEST_SKIP() << "desktop-file-validate is not installed (scripts/deps installs it)";
    ChildProcess validate(*validator, {entry.string()});
    std::string complaints;
    while (const auto line = validate.readLine())
        complaints += *line + "\n";
    EXPECT_TRUE(endedWith(validate.wait(), 0)) << complaints;
}

TEST(InstalledApplication, RecordsThroughTheInstalledToolWhenSecondStartsHandItLinks) {
    const auto program = installedPrefix() / "bin/Tolvane";
    arrangeSetUpMachine();
    RunningApplication application(program);

    ASSERT_TRUE(endedWith(RunningApplication::startAgain(program, {"tolvane://record"}), 0));
    std::optional<RecorderState> take;
    ASSERT_TRUE(test::eventually([&] { return (take = RecorderStateStore::running()).has_value(); }, 30))
        << FileIO::readAll(application.log).value_or("");
    EXPECT_EQ(std::filesystem::read_symlink("/proc/" + std::to_string(take->pid) + "/exe"),
              std::filesystem::canonical(installedPrefix() / "libexec/tolvane/tolvane"));
    const auto early = sizeOf(take->path);
    ASSERT_TRUE(test::eventually([&] { return sizeOf(take->path) > early + 48000; }, 30)) << "the take grows";

    ASSERT_TRUE(endedWith(RunningApplication::startAgain(program, {"tolvane://stop"}), 0));
    ASSERT_TRUE(test::eventually([] { return !RecorderStateStore::running(); }, 30));
    EXPECT_TRUE(std::filesystem::exists(take->path));
    EXPECT_FALSE(application.process.wait(0)) << "the first run goes on";
}

TEST(RunningApplication, ASecondPlainStartHandsOverAndEnds) {
    const auto program = test::binaryDir() / "bin" / "Tolvane";
    RunningApplication application(program);
    EXPECT_TRUE(endedWith(RunningApplication::startAgain(program, {}), 0));
    EXPECT_FALSE(application.process.wait(0)) << FileIO::readAll(application.log).value_or("");
}

TEST(RunningApplication, HeadlessModesEndWithTheirStatus) {
    const auto program = test::binaryDir() / "bin" / "Tolvane";
    const auto folder = test::freshFolder("samples");
    ChildProcess samples(program, {"--write-sample-takes", folder.string()});
    int lines = 0;
    while (const auto line = samples.readLine())
        lines += std::filesystem::is_regular_file(*line) ? 1 : 0;
    EXPECT_EQ(lines, 3);
    EXPECT_TRUE(endedWith(samples.wait(), 0));

    ChildProcess snapshot(program, {"--snapshot", (folder / "x.png").string()},
                          {{{"QT_QPA_PLATFORM", "offscreen"}}, test::freshFolder() / "stderr"});
    EXPECT_TRUE(endedWith(snapshot.wait(60), 0));
    EXPECT_TRUE(std::filesystem::is_regular_file(folder / "x.png"));
}

TEST(RunningApplication, WithoutADisplaySaysSoAndEndsWhileTheHeadlessModesRun) {
    const auto program = (test::binaryDir() / "bin" / "Tolvane").string();
    const auto env = DetachedProcess::find("env");
    ASSERT_TRUE(env);
    const std::vector<std::string> noDisplay{"-u", "DISPLAY",         "-u",   "WAYLAND_DISPLAY",
                                             "-u", "QT_QPA_PLATFORM", program};
    const auto log = test::freshFolder("nodisplay") / "stderr";
    ChildProcess window(*env, noDisplay, {{}, log});
    EXPECT_TRUE(endedWith(window.wait(20), 1));
    EXPECT_EQ(FileIO::readAll(log).value_or(""),
              "Tolvane needs a graphical display, and neither DISPLAY nor WAYLAND_DISPLAY is set; "
              "scripts/record records in the terminal.\n");

    const auto folder = test::freshFolder("samples");
    auto withArguments = [&](std::vector<std::string> arguments) {
        auto all = noDisplay;
        all.insert(all.end(), arguments.begin(), arguments.end());
        return all;
    };
    ChildProcess samples(*env, withArguments({"--write-sample-takes", folder.string()}));
    while (samples.readLine()) {
    }
    EXPECT_TRUE(endedWith(samples.wait(), 0));
    ChildProcess snapshot(*env, withArguments({"--snapshot", (folder / "x.png").string()}),
                          {{}, test::freshFolder() / "stderr"});
    EXPECT_TRUE(endedWith(snapshot.wait(60), 0));
    EXPECT_TRUE(std::filesystem::is_regular_file(folder / "x.png"));
}

} // namespace
} // namespace tolvane
