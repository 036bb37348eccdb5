#include "recorder/RecorderClient.h"

#include "fixtures/CaptureFailure.h"
#include "fixtures/Eventually.h"
#include "fixtures/TestEnvironment.h"
#include "recorder/ProcessLiveness.h"
#include "recorder/RecorderLock.h"
#include "recorder/RecorderStateStore.h"
#include "recorder/TolvanePaths.h"
#include "support/FileIO.h"
#include "support/UniqueFd.h"

#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

using namespace tolvane;

namespace {

std::filesystem::path standIn() {
    return test::binaryDir() / "bin" / "tolvane-recorder-stand-in";
}

/** Quick polls and the stand-in in the tool's place. */
RecorderClient::Options standInOptions(int polls = 20) {
    RecorderClient::Options options;
    // 20 polls of 50 ms give start() about one second before it gives up.
    options.pollInterval = 0.05;
    options.polls = polls;
    options.tool = standIn();
    return options;
}

/** What start() threw; empty when it accepted a state. */
std::string startError(const SourceRef& source, const std::optional<std::vector<int>>& channels,
                       TakeFormat format, const std::optional<std::filesystem::path>& output,
                       const RecorderClient::Options& options) {
    return test::captureFailureOf([&] { RecorderClient::start(source, channels, format, output, options); });
}

/** The pid on the stand-in's first line, "pid N". */
std::int32_t echoedPid(const std::string& text) {
    // atoi stops at the newline after the number, so "pid 123\nsession ..." gives 123; any other
    // text gives 0, which the callers reject with ASSERT_GT(pid, 1).
    return text.starts_with("pid ") ? std::atoi(text.c_str() + 4) : 0;
}

} // namespace

TEST(RecorderClient, FindsTheToolBesideTheProgramOrWhereItIsInstalled) {
    const auto root = test::freshFolder();
    const auto build = root / "build" / "bin";
    // The program file alone is not enough: toolURL needs an executable named tolvane in the same
    // folder.
    test::executableFile(build / "Tolvane", "");
    EXPECT_FALSE(RecorderClient::toolURL(build / "Tolvane")) << "nothing beside it yet";
    test::executableFile(build / "tolvane", "");
    EXPECT_EQ(RecorderClient::toolURL(build / "Tolvane"), build / "tolvane");
    EXPECT_EQ(RecorderClient::toolURL(build / "tolvane"), build / "tolvane") << "the tool finds itself";

    const auto installed = root / "usr";
    test::executableFile(installed / "bin" / "Tolvane", "");
    // For a program in a bin folder, the tool is found at ../libexec/tolvane/tolvane.
    test::executableFile(installed / "libexec" / "tolvane" / "tolvane", "");
    EXPECT_EQ(RecorderClient::toolURL(installed / "bin" / "Tolvane"),
              installed / "libexec" / "tolvane" / "tolvane");

    const auto odd = root / "odd";
    // The candidate here is a directory, and the program file beside it was written without the
    // execute bit, so existing under the right name is not enough to count as the tool.
    std::filesystem::create_directories(odd / "tolvane");
    FileIO::writeAtomically(odd / "Tolvane", "");
    EXPECT_FALSE(RecorderClient::toolURL(odd / "Tolvane")) << "a folder or a file that cannot run is no tool";

    // Without an argument, the lookup starts from the running executable and must resolve to the
    // tool in the tests' own build.
    EXPECT_EQ(RecorderClient::toolURL(), test::binaryDir() / "bin" / "tolvane") << "the tests' own build";
}

TEST(RecorderClient, LaunchesTheToolAloneWithTheContractsArgumentsAndEndsOneThatNeverPublishes) {
    struct Case {
        SourceRef source;
        std::optional<std::vector<int>> channels;
        TakeFormat format;
        std::optional<std::filesystem::path> output;
        std::string arguments;
    };
    // The expected arguments come one per line: --device or --app with the source, then --channels
    // joined by commas, which is left out for nullopt and empty for an empty list, then --format,
    // then --out only when an output is given.
    const Case cases[] = {
        {SourceRef::device("usb-ddj"), std::vector<int>{3, 4}, TakeFormat::wav, "/takes/mix a.wav",
         "--device\nusb-ddj\n--channels\n3,4\n--format\nwav\n--out\n/takes/mix a.wav"},
        {SourceRef::app("org.mixxx.Mixxx"), std::vector<int>{}, TakeFormat::caf, std::nullopt,
         "--app\norg.mixxx.Mixxx\n--channels\n\n--format\ncaf"},
        {SourceRef::device("hw:1"), std::nullopt, TakeFormat::caf, "/t.caf",
         "--device\nhw:1\n--format\ncaf\n--out\n/t.caf"},
    };
    // The support folder must exist before the log can be seeded below.
    std::filesystem::create_directories(TolvanePaths::support());
    // Open without close-on-exec, as a library of the application might leave one.
    const UniqueFd careless(::open("/dev/null", O_RDONLY));
    for (const Case& c : cases) {
        // The seeded line must not appear in the error, which shows that start() empties the log
        // before launching.
        FileIO::writeAtomically(TolvanePaths::recorderLog(), "left from an earlier start\n");
        // Two seconds for the stand-in to print before it is ended: a sanitized build starts slowly.
        const std::string error = startError(c.source, c.channels, c.format, c.output, standInOptions(40));
        const std::int32_t pid = echoedPid(error);
        ASSERT_GT(pid, 1) << error;
        // A session of its own, nothing to read, only the log to write to, and the arguments in order.
        EXPECT_EQ(error, "pid " + std::to_string(pid) + "\nsession " + std::to_string(pid) +
                             "\nstdin /dev/null\ndescriptors 0 1 2\n" + c.arguments)
            << "the log, emptied first and trimmed";
        // A zombie still answers the probe, so exists() turning false shows that start() both
        // ended the child and waited on it.
        EXPECT_TRUE(test::eventually([&] { return !ProcessLiveness::exists(pid); }))
            << "the stand-in is terminated and reaped, not left as a zombie";
    }
}

TEST(RecorderClient, ALinkOrAPipeAtTheLogIsReplacedNeitherFollowedNorWaitedOn) {
    std::filesystem::create_directories(TolvanePaths::support());
    const auto log = TolvanePaths::recorderLog();
    const auto notes = test::fileWith("the DJ's own notes\n", "notes.txt");
    // Following the symlink would overwrite the notes, and opening a FIFO for writing blocks until
    // a reader appears, so both plants must be replaced with a fresh file.
    const std::function<void()> plants[] = {
        [&] { std::filesystem::create_symlink(notes, log); },
        [&] { ASSERT_EQ(::mkfifo(log.c_str(), 0600), 0); },
    };
    // A stand-in that publishes: the start is accepted once it runs, however long that takes.
    ::setenv("TOLVANE_STAND_IN", "publish", 1);
    for (const auto& plant : plants) {
        std::filesystem::remove(log);
        plant();
        EXPECT_NO_THROW(RecorderClient::start(SourceRef::device("usb-ddj"), std::nullopt, TakeFormat::caf,
                                              "/t.caf", standInOptions(1200)));
        // symlink_status looks at the entry itself, so a regular file here means the link or FIFO
        // was replaced rather than used.
        EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(log)));
        EXPECT_EQ(FileIO::readAll(notes), "the DJ's own notes\n");
        // Stops the recorder so the next plant starts with none running.
        RecorderClient::stop(15, standInOptions());
    }
    ::unsetenv("TOLVANE_STAND_IN");
}

TEST(RecorderClient, AToolThatEndsAtOnceGivesItsReasonOrASentence) {
    // /bin/true exits at once without logging or publishing, so start() must fall back to the
    // fixed sentence.
    RecorderClient::Options quiet = standInOptions(1200);
    quiet.tool = "/bin/true";
    const auto before = std::chrono::steady_clock::now();
    EXPECT_EQ(startError(SourceRef::device("usb-ddj"), std::nullopt, TakeFormat::caf, "/t.caf", quiet),
              "the recorder did not start");
    // A full wait of 1200 polls at 50 ms would take a minute, so finishing within five seconds
    // shows polling stops once the child has exited.
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(5))
        << "polls stop when the tool ends";

    RecorderClient::Options failing = standInOptions(1200);
    failing.tool = "/bin/sh"; // refuses the first option with a line on standard error
    const std::string reason =
        startError(SourceRef::device("usb-ddj"), std::nullopt, TakeFormat::caf, "/t.caf", failing);
    // The shell's complaint reaches the error through the log, and any surrounding whitespace,
    // such as its trailing newline, must be trimmed.
    ASSERT_FALSE(reason.empty());
    EXPECT_NE(reason, "the recorder did not start");
    EXPECT_FALSE(std::isspace(static_cast<unsigned char>(reason.front())) ||
                 std::isspace(static_cast<unsigned char>(reason.back())))
        << "trimmed: [" << reason << "]";
}

TEST(RecorderClient, AcceptsOnlyAStateOfTheLaunchedProcessHoldingTheLock) {
    ::setenv("TOLVANE_STAND_IN", "foreign", 1);
    const std::string refused = startError(SourceRef::device("usb-ddj"), std::nullopt, TakeFormat::caf,
                                           "/t/foreign.caf", standInOptions(10));
    EXPECT_EQ(refused, "the recorder did not start") << "a state naming another pid is never accepted";
    EXPECT_TRUE(test::eventually([] { return !RecorderLock::isHeld(TolvanePaths::lockFile()); }));
    EXPECT_FALSE(std::filesystem::exists(TolvanePaths::appTakeFile())) << "no take of the application's";

    ::setenv("TOLVANE_STAND_IN", "publish", 1);
    const RecorderState state = RecorderClient::start(SourceRef::device("usb-ddj"), std::nullopt,
                                                      TakeFormat::caf, "/t/mine.caf", standInOptions());
    ::unsetenv("TOLVANE_STAND_IN");
    EXPECT_EQ(state.path, "/t/mine.caf");
    EXPECT_TRUE(state.isRunning());
    // running() finds the accepted state with the same pid.
    EXPECT_EQ(RecorderStateStore::running()->pid, state.pid);
    // Accepting a start also writes the app-take file, the mark that claimEndOfTake later checks.
    const auto marked = RecorderStateStore::read(TolvanePaths::appTakeFile());
    ASSERT_TRUE(marked) << "the accepted take is marked as the application's";
    EXPECT_EQ(marked->path, "/t/mine.caf");
    EXPECT_EQ(marked->pid, state.pid);

    // A second start while one is running is refused, and the message names the running take's
    // path.
    EXPECT_EQ(startError(SourceRef::device("usb-ddj"), std::nullopt, TakeFormat::caf, "/t/second.caf",
                         standInOptions()),
              "already recording: /t/mine.caf");

    // The stand-in ends on SIGINT without a last take of its own; the one there is another take's.
    RecorderState earlier = state;
    earlier.path = "/t/earlier.caf";
    // A last-take file from another take is planted, so stop() must not report it as the result of
    // this stop.
    RecorderStateStore::write(earlier, TolvanePaths::lastTakeFile());
    EXPECT_FALSE(RecorderClient::stop(5, standInOptions()));
    EXPECT_FALSE(state.isRunning());
    EXPECT_FALSE(RecorderStateStore::running());
}

TEST(RecorderClient, StopWithNothingRunningRemovesAStaleState) {
    // The state names this test process, which is alive but holds no lock, so stop() treats the
    // file as stale.
    RecorderState stale(::getpid(), "/t/a.caf", "usb-ddj", "DDJ-400", {1, 2}, TakeFormat::caf,
                        std::chrono::system_clock::now());
    RecorderStateStore::write(stale, TolvanePaths::stateFile()); // this process holds no recorder lock
    EXPECT_FALSE(RecorderClient::stop(15));
    EXPECT_FALSE(std::filesystem::exists(TolvanePaths::stateFile()));
    // A second stop, with no state file left, also gives nothing.
    EXPECT_FALSE(RecorderClient::stop(15));
}
