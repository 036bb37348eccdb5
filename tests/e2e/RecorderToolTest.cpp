// The recorder tool as the application meets it: launched, watched and stopped through the
// recorder client, recording simulated audio in real time into real take files.

#include "RecorderToolRun.h"
#include "fixtures/CaptureFailure.h"
#include "fixtures/ChildProcess.h"
#include "fixtures/Eventually.h"
#include "fixtures/PrivateBus.h"
#include "fixtures/SimulatedMachine.h"
#include "fixtures/TakeReader.h"
#include "fixtures/TestEnvironment.h"
#include "platform/power/Logind.h"
#include "recorder/ProcessLiveness.h"
#include "recorder/RecorderClient.h"
#include "recorder/RecorderLock.h"
#include "recorder/RecorderStateStore.h"
#include "recorder/TolvanePaths.h"
#include "support/FileIO.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <map>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace tolvane;
using namespace tolvane::test;

namespace {

// Frames per second of the simulated controller feed; frame counts below are compared with
// multiples of it, so rate frames is one second of audio and rate / 2 is half a second.
constexpr double rate = 48000;

// Only builds the path inside the folder that test::freshFolder("takes") returns; the take file
// itself is never created here, which lets the tests check whether the tool made it.
std::filesystem::path newTake(const std::string& name) {
    return test::freshFolder("takes") / name;
}

// Takes a fractional number of seconds, such as 0.5, through a double-based duration, so short
// waits are not rounded to whole seconds.
void pause(double seconds) {
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

// Runs RecorderClient::start and returns the failure text that captureFailureOf caught; an empty
// string means the start went through.
std::string startError(const SourceRef& source, const std::optional<std::vector<int>>& channels,
                       TakeFormat format, const std::filesystem::path& output) {
    const std::string failure =
        test::captureFailureOf([&] { RecorderClient::start(source, channels, format, output); });
    // A start that succeeded is stopped at once, so a later start in the same test is not refused
    // with "already recording" (see ASecondStartWhileATakeRunsLaunchesNothing).
    if (failure.empty())
        RecorderClient::stop(15); // started after all: leave nothing running
    return failure;
}

/** The take holds every frame its statistics count, with the controller's two tones. */
void expectWholeTake(const std::filesystem::path& path, const CaptureStats& stats) {
    const auto take = test::readTake(path);
    // The controller scenario feeds two input channels, and both are recorded when no channels are
    // asked for.
    EXPECT_EQ(take.channels, 2);
    EXPECT_EQ(take.sampleRate, static_cast<int>(rate));
    EXPECT_GT(take.frames, 0);
    // The frames in the file, the frames captured and the frames written must all be the same
    // count, so no captured frame went missing on the way to disk.
    EXPECT_EQ(take.frames, stats.frames);
    EXPECT_EQ(stats.fileFrames, stats.frames);
    EXPECT_FALSE(stats.writeFailed());
    // The two channels peak at different levels, 0.5 and 0.25 within 0.001, so a take with swapped
    // or duplicated channels fails here.
    EXPECT_NEAR(test::peakOf(take.channel(0)), 0.5f, 1e-3f);
    EXPECT_NEAR(test::peakOf(take.channel(1)), 0.25f, 1e-3f);
}

} // namespace

// Covers the normal life of a take: start, live statistics in the running state, a stop on
// request, then a final state, a released lock and a reaped process.
TEST(RecorderTool, RecordsUntilStoppedAndLeavesTheFinalState) {
    useScenario(controllerScenario());
    const auto path = newTake("mix-2026-03-14_21-05-09.caf");
    const RecorderState started =
        RecorderClient::start(SourceRef::device("usb-ddj"), std::nullopt, TakeFormat::caf, path);
    EXPECT_EQ(started.path, path.string());
    EXPECT_EQ(started.deviceUID, "usb-ddj");
    EXPECT_EQ(started.deviceName, "DDJ-400");
    // No channels were asked for, so the state lists every input channel of the two-channel
    // DDJ-400, numbered from 1.
    EXPECT_EQ(started.channels, (std::vector<std::int64_t>{1, 2}));
    EXPECT_FALSE(started.endedBecause);

    const auto running = RecorderStateStore::running();
    ASSERT_TRUE(running);
    EXPECT_EQ(running->pid, started.pid);
    // The running tool holds the lock file, and it must give it up once stopped (checked after the
    // stop).
    EXPECT_TRUE(RecorderLock::isHeld(TolvanePaths::lockFile()));
    // The statistics in recorder.json follow the take.
    EXPECT_TRUE(test::eventually(
        [&] {
            const auto now = RecorderStateStore::running();
            return now && now->stats && now->stats->frames >= rate;
        },
        10));

    // stop(15) lets the tool finalize and returns its last state; when no recorder runs it returns
    // nothing (see the killed-tool test).
    const auto last = RecorderClient::stop(15);
    ASSERT_TRUE(last);
    EXPECT_EQ(last->pid, started.pid);
    EXPECT_EQ(last->path, path.string());
    EXPECT_FALSE(last->endedBecause) << "a take ended on request carries no reason";
    ASSERT_TRUE(last->stats);
    EXPECT_GE(last->stats->frames, rate);
    // The simulated feed has no gaps, so any discontinuity counted would come from the tool
    // itself.
    EXPECT_EQ(last->stats->discontinuities, 0);
    expectWholeTake(path, *last->stats);

    EXPECT_FALSE(RecorderStateStore::running());
    EXPECT_FALSE(RecorderLock::isHeld(TolvanePaths::lockFile()));
    // The pid only disappears once the exited child has been waited for, so a pid still present
    // two seconds later means a zombie.
    EXPECT_TRUE(test::eventually([&] { return !ProcessLiveness::exists(started.pid); }, 2))
        << "reaped, not a zombie";
}

// One way for the tool to end a take by itself: the endedBecause code expected, the scenario that
// provokes it, the source and format, and environment variables to set before the start.
struct SelfEnd {
    const char* code;
    std::string scenario;
    SourceRef source;
    TakeFormat format;
    std::map<std::string, std::string> environment;
};

// gtest calls this to print a parameter; showing only the code keeps failure messages short and
// readable.
void PrintTo(const SelfEnd& end, std::ostream* out) {
    *out << end.code;
}

class RecorderToolEnds : public testing::TestWithParam<SelfEnd> {};

TEST_P(RecorderToolEnds, TheTakeByItselfAndSaysWhy) {
    const SelfEnd& end = GetParam();
    useScenario(end.scenario);
    // setenv with overwrite 1 replaces any earlier value in this process, so the tool launched
    // next can see the limits that the disk-full and wav-limit cases set.
    for (const auto& [name, value] : end.environment)
        ::setenv(name.c_str(), value.c_str(), 1);
    // The extension follows the format, giving "take.caf" or "take.wav".
    const auto path = newTake(std::string("take.") + std::string(toString(end.format)));
    const RecorderState started = RecorderClient::start(end.source, std::nullopt, end.format, path);

    // No stop is ever sent: the running state has to vanish within 15 seconds through the tool
    // ending on its own.
    ASSERT_TRUE(test::eventually([] { return !RecorderStateStore::running(); }, 15))
        << "the tool did not end " << end.code;
    EXPECT_TRUE(test::eventually([&] { return !ProcessLiveness::exists(started.pid); }, 2));
    // The reason is read from the last-take file, which the tool leaves behind as it ends.
    const auto last = RecorderStateStore::read(TolvanePaths::lastTakeFile());
    ASSERT_TRUE(last);
    EXPECT_EQ(last->path, path.string());
    EXPECT_EQ(last->endedBecause, end.code);
    ASSERT_TRUE(last->stats);
    // A take that ended on a fault must still hold every frame it counted.
    expectWholeTake(path, *last->stats);
}

// The scenario events fire one second in ("at": 1); disk-full and wav-limit use the plain
// controller scenario and provoke the end through the environment instead.
INSTANTIATE_TEST_SUITE_P(
    Codes, RecorderToolEnds,
    testing::Values(
        SelfEnd{"device-lost",
                controllerScenario(R"([{"at": 1, "device": "usb-ddj", "kind": "lost"}])"),
                SourceRef::device("usb-ddj"),
                TakeFormat::caf,
                {}},
        SelfEnd{
            "rate-changed",
            controllerScenario(R"([{"at": 1, "device": "usb-ddj", "kind": "rate", "sampleRate": 44100}])"),
            SourceRef::device("usb-ddj"),
            TakeFormat::caf,
            {}},
        SelfEnd{"source-quit", mixxxScenario(1), SourceRef::app("org.mixxx.Mixxx"), TakeFormat::caf, {}},
        SelfEnd{"input-stalled",
                controllerScenario(R"([{"at": 1, "device": "usb-ddj", "kind": "stall", "seconds": 60}])"),
                SourceRef::device("usb-ddj"),
                TakeFormat::caf,
                {}},
        // Free space below the floor from the start: the first check ends the take.
        SelfEnd{"disk-full",
                controllerScenario(),
                SourceRef::device("usb-ddj"),
                TakeFormat::caf,
                {{"TOLVANE_TEST_FREE_SPACE_FLOOR_BYTES", "4611686018427387904"}}},
        // Eleven seconds of stereo 24-bit audio: the writer asks to end with ten seconds still free.
        SelfEnd{"wav-limit",
                controllerScenario(),
                SourceRef::device("usb-ddj"),
                TakeFormat::wav,
                {{"TOLVANE_TEST_WAV_LIMIT_BYTES", std::to_string(11 * 48000 * 2 * 3)}}}),
    [](const testing::TestParamInfo<SelfEnd>& info) {
        // Parameter names in gtest may only hold letters, digits and underscores, so the code's
        // hyphens are dropped: "device-lost" becomes "devicelost".
        std::string name = info.param.code;
        std::erase(name, '-');
        return name;
    });

TEST(RecorderTool, AKilledToolLeavesAReadableTakeAndNoRunningRecorder) {
    useScenario(controllerScenario());
    const auto path = newTake("killed.caf");
    const RecorderState started =
        RecorderClient::start(SourceRef::device("usb-ddj"), std::nullopt, TakeFormat::caf, path);
    // Two seconds of recording, then SIGKILL, which the tool can neither catch nor answer by
    // writing a final state.
    pause(2);
    ASSERT_EQ(::kill(started.pid, SIGKILL), 0);
    ASSERT_TRUE(test::eventually([&] { return !started.isRunning(); }, 5));

    EXPECT_FALSE(RecorderStateStore::running());
    // The state file outlives the killed tool, yet running() reports nothing, so running() must
    // judge the pid it names and not just whether the file exists.
    EXPECT_TRUE(std::filesystem::exists(TolvanePaths::stateFile())) << "left behind, but stale";
    EXPECT_FALSE(std::filesystem::exists(TolvanePaths::lastTakeFile()));
    const auto take = test::readTake(path);
    // After two seconds of recording, at least half a second (24000 frames) must be readable from
    // the take.
    EXPECT_GE(take.frames, static_cast<long>(rate / 2)) << "all but about the last second survives";
    EXPECT_NEAR(test::peakOf(take.channel(0)), 0.5f, 1e-3f);

    // With no live recorder, stop returns nothing and removes the stale state file, as the next
    // check shows.
    EXPECT_FALSE(RecorderClient::stop(15));
    EXPECT_FALSE(std::filesystem::exists(TolvanePaths::stateFile()));
}

TEST(RecorderTool, ASecondStartWhileATakeRunsLaunchesNothing) {
    useScenario(controllerScenario());
    const auto first = newTake("first.caf");
    RecorderClient::start(SourceRef::device("usb-ddj"), std::nullopt, TakeFormat::caf, first);
    // The log is read before the second start, so the check that follows can show the refused
    // start wrote nothing into it.
    const auto log = FileIO::readAll(TolvanePaths::recorderLog());

    // The refusal names the path of the take already running, not the one just asked for.
    EXPECT_EQ(startError(SourceRef::device("usb-ddj"), std::nullopt, TakeFormat::caf, newTake("second.caf")),
              "already recording: " + first.string());
    EXPECT_EQ(FileIO::readAll(TolvanePaths::recorderLog()), log) << "the running tool's log is left alone";
    EXPECT_EQ(RecorderStateStore::running()->path, first.string());
    EXPECT_TRUE(RecorderClient::stop(15));
}

TEST(RecorderTool, AStaleStateOfADeadOrReusedPidBlocksNothing) {
    useScenario(controllerScenario());
    // endedPid gives the pid of a process that has already exited, so this state names a dead
    // recorder.
    RecorderState dead(test::endedPid(), "/t/dead.caf", "usb-ddj", "DDJ-400", {1, 2}, TakeFormat::caf,
                       std::chrono::system_clock::now());
    // This test's own pid is alive, but its recorded start time is moved 60 seconds earlier, so
    // the state describes another process that once had the same pid; running() has to see the
    // mismatch.
    RecorderState reused(::getpid(), "/t/reused.caf", "usb-ddj", "DDJ-400", {1, 2}, TakeFormat::caf,
                         std::chrono::system_clock::now());
    *reused.processStart -= 60;

    // Each stale state is written into place and must neither count as running nor stop a new
    // start from going through.
    for (const RecorderState& stale : {dead, reused}) {
        RecorderStateStore::write(stale, TolvanePaths::stateFile());
        EXPECT_FALSE(RecorderStateStore::running()) << stale.path;
        const auto path = newTake("after-stale.caf");
        const RecorderState started =
            RecorderClient::start(SourceRef::device("usb-ddj"), std::nullopt, TakeFormat::caf, path);
        EXPECT_EQ(RecorderStateStore::running()->pid, started.pid);
        const auto last = RecorderClient::stop(15);
        ASSERT_TRUE(last) << stale.path;
        EXPECT_EQ(last->path, path.string());
    }
}

TEST(RecorderTool, StopWithoutWaitingLeavesTheTakeFinalizing) {
    useScenario(controllerScenario());
    const auto path = newTake("quick.caf");
    const RecorderState started =
        RecorderClient::start(SourceRef::device("usb-ddj"), std::nullopt, TakeFormat::caf, path);
    // stop(0) sends the stop but does not wait for the tool to finalize, so it fails with a
    // message naming the pid and the take still being finalized.
    EXPECT_EQ(test::captureFailureOf([] { RecorderClient::stop(0); }),
              "the recorder (pid " + std::to_string(started.pid) + ") is still finalizing " + path.string());
    // The signal was sent: the tool finishes by itself.
    ASSERT_TRUE(test::eventually([] { return !RecorderStateStore::running(); }, 10));
    const auto last = RecorderStateStore::read(TolvanePaths::lastTakeFile());
    ASSERT_TRUE(last);
    EXPECT_EQ(last->path, path.string());
    // Even a stop that did not wait is a request, so the final state carries no reason.
    EXPECT_FALSE(last->endedBecause);
}

TEST(RecorderTool, AToolThatCannotStartGivesItsReason) {
    useScenario(controllerScenario());
    // The list of what can be recorded is added only to the errors for a missing device or
    // application, not to the channel-range errors.
    const std::string instead = "\nconnected and playing now:\n  --device usb-ddj  DDJ-400";
    struct Case {
        SourceRef source;
        std::optional<std::vector<int>> channels;
        std::string reason;
    };
    // The asked-for channels [3, 4] lie outside the device's 1 to 2, and an empty list is refused
    // in the same words.
    const Case cases[] = {
        {SourceRef::device("usb-gone"), std::nullopt, "device not connected: usb-gone" + instead},
        {SourceRef::device("usb-ddj"), std::vector<int>{3, 4},
         "DDJ-400 has input channels 1 to 2, asked for [3, 4]"},
        {SourceRef::device("usb-ddj"), std::vector<int>{}, "DDJ-400 has input channels 1 to 2, asked for []"},
        {SourceRef::app("com.serato.dj"), std::nullopt, "com.serato.dj is not running" + instead},
    };
    for (const Case& c : cases) {
        const auto path = newTake("never.caf");
        EXPECT_EQ(startError(c.source, c.channels, TakeFormat::caf, path), c.reason);
        // A start that failed must leave the lock free for the next one.
        EXPECT_FALSE(RecorderLock::isHeld(TolvanePaths::lockFile()));
    }
}

TEST(RecorderTool, NamesWhatItCannotFindAndWhatItCanRecordInstead) {
    // The scenario has an input device, an output-only device, a paplay process with no bundle
    // identifier that is not playing, and Mixxx playing; only the input device and the two
    // processes are listed.
    const std::string machine = R"({"devices": [
            {"uid": "usb-ddj", "name": "DDJ-400", "inputs": [{"channels": 2}]},
            {"uid": "speakers", "name": "Speakers", "outputs": [{"channels": 2}]}],
        "processes": [
            {"pid": 4343, "name": "paplay", "playing": false, "outputs": ["speakers"]},
            {"pid": 4242, "bundleID": "org.mixxx.Mixxx", "name": "Mixxx", "playing": true,
             "outputs": ["speakers"]}]})";
    // One line each, led by the option that records it: an application by its identifier, or its
    // process id where it has none, never by the name it shows.
    const std::string instead = "\nconnected and playing now:\n"
                                "  --device usb-ddj       DDJ-400\n"
                                "  --app org.mixxx.Mixxx  Mixxx\n"
                                "  --app 4343             paplay (not playing)\n";
    // With the empty scenario "{}" there is nothing to list, and this line replaces the list.
    const std::string nothing = "\nnothing is connected or playing now\n";
    const struct {
        std::string scenario;
        std::vector<std::string> arguments;
        std::string says;
    } cases[] = {
        {machine, {"--device", "usb-gone"}, "device not connected: usb-gone" + instead},
        {machine, {"--device", "DDJ-400"}, "device not connected: DDJ-400" + instead},
        {machine, {"--app", "Mixxx"}, "Mixxx is not running" + instead},
        {machine, {}, "there is no default input device to record" + instead},
        // Another option keeps the default input as the source.
        {machine, {"--format", "wav"}, "there is no default input device to record" + instead},
        {"{}", {"--device", "usb-ddj"}, "device not connected: usb-ddj" + nothing},
        {"{}", {"--app", "org.mixxx.Mixxx"}, "org.mixxx.Mixxx is not running" + nothing},
    };
    for (const auto& c : cases) {
        useScenario(c.scenario);
        const auto run = test::runRecorderTool(c.arguments);
        EXPECT_EQ(run.exitCode, 1) << c.says;
        // The whole of stderr is compared, so no extra line may come before or after the message
        // and its list.
        EXPECT_EQ(run.err, c.says);
        EXPECT_EQ(run.out, "") << c.says;
    }
    // Checked after every case has run: no failed run made the support or takes folders.
    EXPECT_FALSE(std::filesystem::exists(TolvanePaths::support())) << "no lock file, no support folder";
    EXPECT_FALSE(std::filesystem::exists(TolvanePaths::takes())) << "no takes folder";
}

TEST(RecorderTool, RecordsTheDefaultInputIntoTheTakesFolderFromATerminal) {
    useScenario(controllerScenario());
    const auto errors = test::freshFolder("errors") / "stderr.txt";
    // Launched directly, as from a terminal, with only "--format wav", so the default input is
    // recorded; stderr goes to a file for the check at the end.
    test::ChildProcess tool(test::binaryDir() / "bin" / "tolvane", {"--format", "wav"}, {{}, errors});
    // The tool's first stdout line names the device and the path it chose inside the takes folder.
    const auto recording = tool.readLine();
    ASSERT_TRUE(recording);
    const std::string intro = "recording DDJ-400 (usb-ddj) into ";
    ASSERT_TRUE(recording->starts_with(intro)) << *recording;
    const std::filesystem::path path = recording->substr(intro.size());
    EXPECT_EQ(path.parent_path(), TolvanePaths::takes());
    EXPECT_EQ(path.extension(), ".wav");
    ASSERT_TRUE(test::eventually(
        [] {
            const auto now = RecorderStateStore::running();
            return now && now->stats && now->stats->frames >= rate / 2;
        },
        10));

    // SIGINT, as Ctrl-C sends, ends the take on request; the tool then prints a summary and exits
    // with 0.
    tool.signal(SIGINT);
    std::vector<std::string> summary;
    while (const auto line = tool.readLine())
        summary.push_back(*line);
    const auto status = tool.wait();
    ASSERT_TRUE(status && WIFEXITED(*status));
    EXPECT_EQ(WEXITSTATUS(*status), 0);
    // The summary must be exactly four lines; only the first two are checked word for word.
    ASSERT_EQ(summary.size(), 4u);
    EXPECT_EQ(summary[0], "take: " + path.string());
    EXPECT_EQ(summary[1], "  ended: on request");
    const auto last = RecorderStateStore::read(TolvanePaths::lastTakeFile());
    ASSERT_TRUE(last && last->stats);
    expectWholeTake(path, *last->stats);

    // No logind here: said once, as what it means for the take.
    const std::string said = FileIO::readAll(errors).value_or("");
    const std::string sleeps =
        "the computer may sleep during this take, because logind cannot keep it awake (";
    EXPECT_TRUE(said.starts_with(sleeps)) << said;
    // A single newline in stderr means the sleep warning was printed once, as one line.
    EXPECT_EQ(std::ranges::count(said, '\n'), 1) << said;
}

TEST(RecorderTool, NeverRecordsOverAFileThatExists) {
    useScenario(controllerScenario());
    const auto path = newTake("mix-2026-03-14_21-05-09.caf");
    // The file is there before the start; the refusal must name it and leave its contents as they
    // were.
    FileIO::writeAtomically(path, "an earlier take");
    EXPECT_EQ(startError(SourceRef::device("usb-ddj"), std::nullopt, TakeFormat::caf, path),
              path.string() + " exists already; a take never overwrites a file");
    EXPECT_EQ(FileIO::readAll(path), "an earlier take");
}

TEST(RecorderTool, SaysInOneLineWhatIsWrongWithItsCommandLine) {
    struct Case {
        std::vector<std::string> arguments;
        std::string line;
        // Empty by default, so most cases give only their arguments.
        std::map<std::string, std::string> environment = {};
    };
    const Case cases[] = {
        {{"--device"}, "--device needs a device UID"},
        {{"--app", ""}, "--app needs an application identifier"},
        {{"--device", "usb-ddj", "--app", "org.mixxx.Mixxx"},
         "give one source: --app, --device or --default-input"},
        {{"--device", "usb-ddj", "--format", "mp3"}, "--format takes caf or wav, not \"mp3\""},
        {{"--device", "usb-ddj", "--format", "wav", "--format", "caf"}, "--format is given twice"},
        {{"--device", "usb-ddj", "--channels", "1,x"},
         "--channels takes channel numbers joined by commas, not \"1,x\""},
        {{"--device", "usb-ddj", "--channels", "1,"},
         "--channels takes channel numbers joined by commas, not \"1,\""},
        {{"--device", "usb-ddj", "--out"}, "--out needs a path"},
        {{"--device", "usb-ddj", "--take", "x"}, "unknown argument \"--take\""},
        {{"--device", "usb-ddj"},
         "TOLVANE_TEST_WAV_LIMIT_BYTES is not a whole number of bytes: \"4 GB\"",
         {{"TOLVANE_TEST_WAV_LIMIT_BYTES", "4 GB"}}},
    };
    for (const Case& c : cases) {
        const auto run = test::runRecorderTool(c.arguments, c.environment);
        // Command-line errors exit with 2, apart from the 1 the other tests expect when the tool
        // cannot record.
        EXPECT_EQ(run.exitCode, 2) << c.line;
        EXPECT_EQ(run.err, c.line + "\n");
    }
    EXPECT_FALSE(std::filesystem::exists(TolvanePaths::lockFile()))
        << "nothing is touched before the command line holds";
}

TEST(RecorderTool, KeepsTheComputerAwakeWhileItRecords) {
    // Skips unless a private system bus is available; the fake logind started on it answers the
    // inhibitor calls.
    PRIVATE_BUS_OR_SKIP(bus, test::PrivateBus::Kind::system);
    test::ChildProcess logind(test::binaryDir() / "bin" / "tolvane-fake-logind", {});
    // Waiting for "ready" makes sure the fake logind is up before the tool asks it for an
    // inhibitor.
    ASSERT_EQ(logind.readLine(), "ready");
    useScenario(controllerScenario());
    const auto path = newTake("awake.caf");
    const RecorderState started =
        RecorderClient::start(SourceRef::device("usb-ddj"), std::nullopt, TakeFormat::caf, path);

    // Counts the inhibitors that the recorder's own pid holds in block mode for "sleep:idle";
    // other inhibitors are ignored.
    const auto held = [&] {
        const auto all = Logind::inhibitors();
        return std::ranges::count_if(all, [&](const Logind::Inhibitor& inhibitor) {
            return inhibitor.pid == started.pid && inhibitor.what == "sleep:idle" &&
                   inhibitor.mode == "block";
        });
    };
    // Exactly one while recording, and none after the stop, so the inhibitor is taken once and
    // released when the take ends.
    EXPECT_EQ(held(), 1);
    ASSERT_TRUE(RecorderClient::stop(15));
    EXPECT_EQ(held(), 0);
}

TEST(RecorderTool, AHangUpEndsTheTakeWholeLikeAStop) {
    useScenario(controllerScenario());
    const auto path = newTake("mix-2026-03-14_21-05-09.wav");
    const RecorderState started =
        RecorderClient::start(SourceRef::device("usb-ddj"), std::nullopt, TakeFormat::wav, path);
    pause(0.5);
    // SIGHUP, as a closing terminal sends, must end the take as a stop does: no reason and a whole
    // take.
    ASSERT_EQ(::kill(started.pid, SIGHUP), 0);
    ASSERT_TRUE(test::eventually([&] { return !RecorderStateStore::running(); }, 5));
    const auto last = RecorderStateStore::read(TolvanePaths::lastTakeFile());
    ASSERT_TRUE(last);
    EXPECT_EQ(last->path, path.string());
    EXPECT_FALSE(last->endedBecause);
    ASSERT_TRUE(last->stats);
    expectWholeTake(path, *last->stats);
}

TEST(RecorderTool, ATakeThatCannotStartLeavesNoFileBehind) {
    // The scenario makes startDevice fail for usb-ddj with this status, which the error message
    // reports as a plain number.
    useScenario(R"({"devices": [{"uid": "usb-ddj", "name": "DDJ-400", "inputs": [{"channels": 2}]}],
        "failures": [{"call": "startDevice", "device": "usb-ddj", "status": 560227702}]})");
    const auto path = newTake("mix-2026-03-14_21-05-09.caf");
    EXPECT_EQ(startError(SourceRef::device("usb-ddj"), std::nullopt, TakeFormat::caf, path),
              "cannot start DDJ-400: 560227702");
    // The failed start must not leave an empty or partial take file at the path.
    EXPECT_FALSE(std::filesystem::exists(path));

    // Nor the default takes folder it made for the take.
    EXPECT_EQ(test::runRecorderTool({"--device", "usb-ddj"}).err, "cannot start DDJ-400: 560227702\n");
    // Run with no output path, the tool would have made the default takes folder and its parent;
    // both must be gone after the failure.
    EXPECT_FALSE(std::filesystem::exists(TolvanePaths::takes()));
    EXPECT_FALSE(std::filesystem::exists(TolvanePaths::takes().parent_path())) << "made for it as well";
}
