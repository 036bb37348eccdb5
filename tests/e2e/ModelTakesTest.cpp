// The application model recording through the real recorder tool: the model on an executor thread of
// its own with the real core, the tool launched as a process of its own, both on the simulated
// machine of the scenario file, and the messages read back from the real trace.

#include "fixtures/ChildProcess.h"
#include "fixtures/Eventually.h"
#include "fixtures/SimulatedMachine.h"
#include "fixtures/TakeReader.h"
#include "fixtures/TestEnvironment.h"
#include "fixtures/model/FakeAppInfo.h"
#include "fixtures/model/FakeDesktopServices.h"
#include "fixtures/model/FakeKeychain.h"
#include "fixtures/model/FakeMixcloudService.h"
#include "fixtures/model/FakeNowPlaying.h"
#include "fixtures/model/FakePlayerFactory.h"
#include "fixtures/model/FakePrompts.h"
#include "model/AppModel.h"
#include "model/StandardPreferences.h"
#include "model/adapters/AutostartLoginItem.h"
#include "model/adapters/FeedUpdateService.h"
#include "model/adapters/FileSourceMemoryStore.h"
#include "model/adapters/ProcessEnvironment.h"
#include "model/adapters/SystemAudioCatalogue.h"
#include "model/adapters/SystemCaptureFactory.h"
#include "model/adapters/SystemExporter.h"
#include "model/adapters/SystemHardwareWatcher.h"
#include "model/adapters/SystemMicrophoneAuthority.h"
#include "model/adapters/SystemRecorderLink.h"
#include "model/adapters/SystemTagger.h"
#include "model/adapters/SystemTakesLibrary.h"
#include "model/adapters/SystemTraceSink.h"
#include "model/adapters/SystemVolumeInfo.h"
#include "model/adapters/ThreadPoolRunner.h"
#include "platform/files/XdgFolders.h"
#include "platform/net/CurlHttpClient.h"
#include "recorder/PrivateToolCopy.h"
#include "recorder/RecorderClient.h"
#include "recorder/RecorderStateStore.h"
#include "recorder/TolvanePaths.h"
#include "support/FileIO.h"
#include "support/LoopExecutor.h"
#include "support/PreferencesFile.h"

#include <gtest/gtest.h>
#include <taglib/mp4file.h>
#include <taglib/tag.h>

#include <csignal>
#include <cstdlib>
#include <future>
#include <map>
#include <sstream>
#include <thread>

using namespace tolvane;
using namespace tolvane::test;

namespace {

/**
    One run of the application's model: the real services of the core, and fakes only for the
    dialogs, the desktop and the services that talk to the outside or to the desktop session
    (player, now playing, keychain, Mixcloud, app info). Everything the model does runs on its own
    executor thread; on() runs a step there and waits for it.
*/
class LiveModel {
public:
    // Builds every service on the calling thread, then makes and starts the model on its executor.
    // The arrange step runs after make and before start, so any source, format or setting it
    // chooses is already in place when the model starts its work.
    explicit LiveModel(const std::function<void(AppModel&)>& arrange = {}) {
        Services services;
        // The same preferences object is handed to the takes library below, so both read and write
        // one file.
        services.preferences = std::make_shared<PreferencesFile>(StandardPreferences::file());
        services.recorder = std::make_shared<SystemRecorderLink>();
        services.audio = std::make_shared<SystemAudioCatalogue>();
        // The capture, hardware and microphone services are given the model's executor, so the
        // work they post comes back on the thread where the model runs.
        services.captures = std::make_shared<SystemCaptureFactory>(executor_);
        services.hardware = std::make_shared<SystemHardwareWatcher>(executor_);
        services.microphone = std::make_shared<SystemMicrophoneAuthority>(executor_);
        services.prompts = std::make_shared<FakePrompts>();
        // The desktop fake is a public member, so tests can read what the model asked it to
        // reveal.
        services.desktop = desktop;
        services.players = std::make_shared<FakePlayerFactory>();
        services.nowPlaying = std::make_shared<FakeNowPlaying>();
        services.keychain = std::make_shared<FakeKeychain>();
        // Autostart points at the Tolvane binary under the build folder's bin directory.
        services.loginItem = std::make_shared<AutostartLoginItem>(binaryDir() / "bin" / "Tolvane");
        services.mixcloud = std::make_shared<FakeMixcloudService>();
        services.updates = std::make_shared<FeedUpdateService>(std::make_shared<CurlHttpClient>());
        services.exporter = std::make_shared<SystemExporter>();
        services.tagger = std::make_shared<SystemTagger>();
        services.takes = std::make_shared<SystemTakesLibrary>(services.preferences);
        services.traceSink = std::make_shared<SystemTraceSink>();
        services.environment = std::make_shared<ProcessEnvironment>();
        services.app = std::make_shared<FakeAppInfo>();
        services.volumes = std::make_shared<SystemVolumeInfo>();
        // The background runner is a member rather than a fresh object, so its pool is torn down
        // by this class, after the model.
        services.background = background_;
        services.sourceMemory = std::make_shared<FileSourceMemoryStore>();
        // Capturing services and arrange by reference is enough: onExecutor waits until the step
        // has run before the constructor goes on.
        onExecutor([&] {
            // The services are moved into the model here, so the struct is empty afterwards.
            model_ = AppModel::make(std::move(services), executor_, SystemClock::shared());
            if (arrange)
                arrange(*model_);
            // Starting comes last, after arrange has applied the test's choices.
            model_->start();
        });
    }

    // The model is released on its own executor thread, where all its other work ran. Members then
    // go in reverse order: the already empty model, the background pool, and the executor last.
    ~LiveModel() {
        onExecutor([&] { model_.reset(); });
    }

    /** Runs `step` on the model's executor and gives what it returns. */
    template <class Step>
    std::invoke_result_t<Step, AppModel&> on(Step step) {
        // The step's return type follows from calling it with an AppModel&, so a step may return a
        // value or nothing.
        return onExecutor([&] { return step(*model_); });
    }

    /** Whether `holds` comes true of the model within `seconds`. */
    template <class Condition>
    bool eventually(Condition holds, double seconds = 10) {
        // Each check is a full round trip to the executor, so the condition always sees the model
        // between two of its own steps, never in the middle of one. The default wait is 10
        // seconds.
        return test::eventually([&] { return on([&](AppModel& model) { return holds(model); }); }, seconds);
    }

    std::shared_ptr<FakeDesktopServices> desktop = std::make_shared<FakeDesktopServices>();

private:
    // Wraps the step in a packaged task, posts it and blocks on its future. The posted job holds
    // the task by reference, which works only because result.get() waits until the job has run. An
    // exception thrown by the step is stored in the future and thrown again here, so a failing
    // step fails the test on the calling thread.
    template <class Step>
    std::invoke_result_t<Step> onExecutor(Step step) {
        std::packaged_task<std::invoke_result_t<Step>()> task(std::move(step));
        auto result = task.get_future();
        executor_.post([&task] { task(); });
        return result.get();
    }

    // The executor outlives the jobs: the pool waits for them when it ends.
    LoopExecutor executor_;
    std::shared_ptr<ThreadPoolRunner> background_ = std::make_shared<ThreadPoolRunner>();
    // Empty until the constructor's step makes it, and reset again by the destructor.
    std::shared_ptr<AppModel> model_;
};

/** Every message the models showed, in order, from the trace. */
std::vector<std::string> shownMessages() {
    // A missing trace file reads as empty text and gives no messages.
    std::vector<std::string> messages;
    std::istringstream lines(FileIO::readAll(TolvanePaths::traceLog()).value_or(""));
    for (std::string line; std::getline(lines, line);) {
        // The text is whatever follows the first space. A line with no space makes find return
        // npos, and npos + 1 wraps to 0, so the whole line is kept.
        const auto text = line.substr(line.find(' ') + 1);
        // The 9 characters stripped below are the prefix "message: ". A line "x message: Hi" gives
        // "Hi".
        if (text.starts_with("message: "))
            messages.push_back(text.substr(9));
    }
    return messages;
}

bool traced(const std::string& text) {
    // A plain substring search over the whole trace, so the text may sit anywhere in any line.
    return FileIO::readAll(TolvanePaths::traceLog()).value_or("").find(text) != std::string::npos;
}

/** The scenario for the model and every tool it launches, with the trace on. */
void useMachine(const std::string& scenario) {
    // Trace output is switched on with overwrite, and child processes inherit the environment, so
    // recorder tools launched later trace as well.
    useScenario(scenario);
    ::setenv("TOLVANE_TRACE", "1", 1);
}

/** A model that has chosen `source`, with the microphone question settled. */
std::function<void(AppModel&)> chosen(const SourceRef& source) {
    // The source is captured by value, so the step may run after the argument is gone. Access is
    // marked as decided before the source is selected.
    return [source](AppModel& model) {
        model.setAccessDecided(true);
        model.selectSource(source, true);
    };
}

/** Records until the take has frames; gives the take's state. */
RecorderState recordUntilFramesArrive(LiveModel& live) {
    // Presses Record, then waits for a recorder state whose stats count at least one frame.
    live.on([](AppModel& model) { model.record(); });
    EXPECT_TRUE(live.eventually([](AppModel& model) {
        return model.recorder() && model.recorder()->stats && model.recorder()->stats->frames > 0;
    }));
    // A take that has already ended by this point yields a default RecorderState.
    return live.on([](AppModel& model) { return model.recorder().value_or(RecorderState{}); });
}

bool listed(AppModel& model, const std::string& path) {
    // Compares each listed take's url with the path as exact strings, with no path normalising.
    for (const auto& take : model.takes())
        if (take.url == path)
            return true;
    return false;
}

} // namespace

TEST(ModelTakes, RecordWithoutASourceListensThenRecordsUntilStoppedAndListsTheTake) {
    // A controller that plays nothing yet: a steady test tone would never be picked by itself.
    useMachine(R"({"devices": [{"uid": "usb-ddj", "name": "DDJ-400", "sampleRate": 48000,
        "inputs": [{"channels": 2, "terminal": "line"}]}]})");
    // The model is built with no arrange step, so no source is chosen.
    LiveModel live;
    // No source yet: the press waits for the first detection, which picks the controller.
    live.on([](AppModel& model) { model.record(); });
    // A recorder state with stats shows that the tool is running a take.
    ASSERT_TRUE(live.eventually([](AppModel& model) { return model.recorder() && model.recorder()->stats; }));
    EXPECT_EQ(live.on([](AppModel& model) { return model.selected(); }), SourceRef::device("usb-ddj"));
    EXPECT_TRUE(live.on([](AppModel& model) { return model.deckState().is<DeckState::Recording>(); }));
    // The frame count at one poll; the check below waits for a later poll to report more.
    const auto first = live.on([](AppModel& model) { return model.recorder()->stats->frames; });
    EXPECT_TRUE(live.eventually([&](AppModel& model) {
        return model.recorder() && model.recorder()->stats->frames > first;
    })) << "the frames grow from poll to poll";
    const std::string path = live.on([](AppModel& model) { return model.recorder()->path; });
    // A take that is still recording is kept out of the takes list.
    EXPECT_FALSE(live.on([&](AppModel& model) { return listed(model, path); })) << "not while recording";

    // While a take runs, toggleTake stops it.
    live.on([](AppModel& model) { model.toggleTake(); });
    // The recorder state clears once the tool has ended.
    ASSERT_TRUE(live.eventually([](AppModel& model) { return !model.recorder(); }));
    EXPECT_TRUE(live.on([&](AppModel& model) { return listed(model, path); }));
    EXPECT_EQ(std::filesystem::path(path).parent_path(), TolvanePaths::takes());
    EXPECT_GT(readTake(path).frames, 0);
    EXPECT_EQ(live.on([](AppModel& model) { return model.errorMessage(); }), std::nullopt);
    // A take stopped on request shows no message at all.
    EXPECT_TRUE(shownMessages().empty());
    EXPECT_TRUE(traced("take: started, " + path));
}

// The DJ name set here is the artist that the tag check below expects.
TEST(ModelTakes, WithTheDefaultSettingsATakeReachesTheMusicFolderOnceTagged) {
    useMachine(controllerScenario());
    LiveModel live([](AppModel& model) {
        chosen(SourceRef::device("usb-ddj"))(model);
        model.setDjName("DJ One");
    });
    recordUntilFramesArrive(live);
    live.on([](AppModel& model) { model.toggleTake(); });
    ASSERT_TRUE(live.eventually([](AppModel& model) { return !model.recorder(); }));
    // The copy runs in the background after the take, so this waits up to 30 seconds for exporting
    // to clear and the copy file to exist.
    ASSERT_TRUE(live.eventually(
        [](AppModel& model) {
            return model.exporting().empty() && !model.takes().empty() &&
                   std::filesystem::exists(model.existingCopy(model.takes().front().url));
        },
        30));
    EXPECT_EQ(live.on([](AppModel& model) { return model.errorMessage(); }), std::nullopt);
    EXPECT_TRUE(live.on([](AppModel& model) { return model.hasMusicInbox(); }));
    const auto aacFiles = [] {
        // Every AAC file the music players can find, hidden working files included.
        std::vector<std::filesystem::path> found;
        // Walks the whole music folder, so a stray or duplicate copy anywhere in it would be
        // counted.
        for (const auto& entry : std::filesystem::recursive_directory_iterator(XdgFolders::music()))
            if (entry.path().extension() == ".m4a")
                found.push_back(entry.path());
        return found;
    };
    const auto aac = aacFiles();
    // Exactly one AAC file: the copy after the take and nothing else.
    ASSERT_EQ(aac.size(), 1u);
    // The copy was found under the music folder, so the takes folder itself sits inside it.
    EXPECT_EQ(aac[0].parent_path(), TolvanePaths::takes() / "Copies") << "the copy itself";
    TagLib::MP4::File file(aac[0].c_str());
    ASSERT_TRUE(file.isValid() && file.tag());
    EXPECT_EQ(file.tag()->artist().to8Bit(true), "DJ One");
    EXPECT_EQ(file.tag()->album().to8Bit(true), "Tolvane");
    EXPECT_EQ(file.tag()->genre().to8Bit(true), "DJ Mix");
    EXPECT_TRUE(file.tag()->title().to8Bit(true).starts_with("Mix, ")) << file.tag()->title().to8Bit(true);

    // Add to Music from the takes list adds none and says where the take is.
    live.on([](AppModel& model) {
        const auto& take = model.takes().front();
        // The last argument asks for a copy in the music folder again, for a take that already has
        // one there.
        model.copyAfterTake(take.url, take.created, std::nullopt, true);
    });
    ASSERT_TRUE(live.eventually([](AppModel& model) { return model.exporting().empty(); }, 30));
    // No file is added or removed.
    EXPECT_EQ(aacFiles(), aac);
    EXPECT_EQ(live.on([](AppModel& model) { return model.errorMessage(); }),
              "The take is in your music folder already: ~/Music/Tolvane/Copies/" +
                  aac[0].filename().string() + ".");
}

namespace {

/** A take the tool ends by itself, and the message the model shows for it. */
struct ToolEnd {
    // The value expected in the last take file's endedBecause; it also names the test case.
    const char* code;
    std::string scenario;
    SourceRef source;
    TakeFormat format;
    // Variables set before the model starts, so the tool it launches inherits them.
    std::map<std::string, std::string> environment;
    // The one message the model is expected to show.
    std::string message;
};

// GoogleTest prints a parameter with this, so a failure names the code instead of dumping the
// struct.
void PrintTo(const ToolEnd& end, std::ostream* out) {
    *out << end.code;
}

} // namespace

class ModelTakesEnd : public testing::TestWithParam<ToolEnd> {};

TEST_P(ModelTakesEnd, ByTheToolWithTheReasonNamingTheSourceOfTheTake) {
    const ToolEnd& end = GetParam();
    useMachine(end.scenario);
    // Set before the model starts and with overwrite, so the launched tool sees these values.
    for (const auto& [name, value] : end.environment)
        ::setenv(name.c_str(), value.c_str(), 1);
    LiveModel live([&](AppModel& model) {
        chosen(end.source)(model);
        model.setFormat(end.format);
    });
    // Some of these end within a second, before a poll has seen the take grow.
    live.on([](AppModel& model) { model.record(); });
    // Waits up to 15 seconds for the message that the ended take produces.
    ASSERT_TRUE(live.eventually([](AppModel& model) { return model.errorMessage().has_value(); }, 15));
    // The take has ended, so no recorder state remains.
    EXPECT_FALSE(live.on([](AppModel& model) { return model.recorder().has_value(); }));
    // Exactly one message, in full, with nothing before or after it.
    EXPECT_EQ(shownMessages(), std::vector<std::string>{end.message});
    // The tool writes its last take's state here, including why it ended.
    const auto last = RecorderStateStore::read(TolvanePaths::lastTakeFile());
    ASSERT_TRUE(last);
    EXPECT_EQ(last->endedBecause, end.code);
    EXPECT_TRUE(traced("take: started, " + last->path));
    // The ended take still appears in the takes list.
    EXPECT_TRUE(live.on([&](AppModel& model) { return listed(model, last->path); }));
}

INSTANTIATE_TEST_SUITE_P(
    Codes, ModelTakesEnd,
    testing::Values(
        ToolEnd{"device-lost",
                controllerScenario(R"([{"at": 1.5, "device": "usb-ddj", "kind": "lost"}])"),
                SourceRef::device("usb-ddj"),
                TakeFormat::caf,
                {},
                "DDJ-400 was disconnected. The take ends where the device left, and the file is intact."},
        ToolEnd{
            "rate-changed",
            controllerScenario(R"([{"at": 1.5, "device": "usb-ddj", "kind": "rate", "sampleRate": 44100}])"),
            SourceRef::device("usb-ddj"),
            TakeFormat::caf,
            {},
            "The sample rate of DDJ-400 changed, so Tolvane ended the take there. The file plays at the "
            "right speed. Start a new take to keep recording."},
        ToolEnd{"source-quit",
                mixxxScenario(2),
                SourceRef::app("org.mixxx.Mixxx"),
                TakeFormat::caf,
                {},
                "Mixxx quit, so the take ends there. The file is intact."},
        ToolEnd{"input-stalled",
                controllerScenario(R"([{"at": 1.5, "device": "usb-ddj", "kind": "stall", "seconds": 60}])"),
                SourceRef::device("usb-ddj"),
                TakeFormat::caf,
                {},
                "DDJ-400 stopped sending audio, so Tolvane ended the take where the audio stopped. Check the "
                "cable or the DJ app, then start a new take."},
        ToolEnd{"disk-full",
                controllerScenario(),
                SourceRef::device("usb-ddj"),
                TakeFormat::caf,
                {{"TOLVANE_TEST_FREE_SPACE_FLOOR_BYTES", "4611686018427387904"}},
                "The disk ran out of space. Tolvane closed the take while it was still whole. Free some "
                "space, or choose another takes folder in Settings."},
        ToolEnd{
            "wav-limit",
            controllerScenario(),
            SourceRef::device("usb-ddj"),
            TakeFormat::wav,
            {{"TOLVANE_TEST_WAV_LIMIT_BYTES", std::to_string(11 * 48000 * 2 * 3)}},
            "The WAV take reached its 4 GB limit, so Tolvane closed it while it was still whole. CAF, the "
            "default format, has no limit."}),
    [](const testing::TestParamInfo<ToolEnd>& info) {
        // GoogleTest allows only letters, digits and underscores in parameter names, so the
        // hyphens go: "device-lost" becomes "devicelost".
        std::string name = info.param.code;
        std::erase(name, '-');
        return name;
    });

TEST(ModelTakes, AKilledToolIsReportedAsAnUnexpectedStopAndItsTakeKept) {
    useMachine(controllerScenario());
    LiveModel live(chosen(SourceRef::device("usb-ddj")));
    // Returns the running take's state, whose pid is the recorder tool's process.
    const auto take = recordUntilFramesArrive(live);
    // The state file can name frames before the take's header first holds them; a kill in that
    // moment rightly leaves an empty take, which is not what this test is about.
    ASSERT_TRUE(test::eventually([&] { return readTake(take.path).frames > 0; }, 20));
    // A kill cannot be caught, so the tool gets no chance to finish the take or record why it
    // ended.
    ASSERT_EQ(::kill(take.pid, SIGKILL), 0);
    // The model has to notice on its own that the tool is gone.
    ASSERT_TRUE(live.eventually([](AppModel& model) { return !model.recorder(); }));
    EXPECT_EQ(shownMessages(),
              std::vector<std::string>{"The recorder stopped unexpectedly. The take up to that "
                                       "moment is in your takes folder."});
    EXPECT_TRUE(live.on([&](AppModel& model) { return listed(model, take.path); }));
    EXPECT_GT(readTake(take.path).frames, 0);
    // The copy after the take is made all the same, from what the killed recorder left.
    const auto copy = std::filesystem::path(take.path).parent_path() / "Copies" /
                      (std::filesystem::path(take.path).stem().string() + ".m4a");
    EXPECT_TRUE(test::eventually([&] { return std::filesystem::exists(copy); }, 20)) << copy;
}

TEST(ModelTakes, ATakeOutlivesItsModelAndTheNextModelStopsAndFinishesIt) {
    useMachine(controllerScenario());
    const auto reveal = [](AppModel& model) { model.setRevealAfterTake(true); };
    // Held outside the block, so the first model's desktop fake can still be read after that model
    // is destroyed.
    std::shared_ptr<FakeDesktopServices> firstDesktop;
    RecorderState take;
    {
        LiveModel first([&](AppModel& model) {
            chosen(SourceRef::device("usb-ddj"))(model);
            reveal(model);
        });
        firstDesktop = first.desktop;
        // The block ends right after the take starts, so the first model is destroyed while the
        // tool keeps recording.
        take = recordUntilFramesArrive(first);
    }
    ASSERT_TRUE(RecorderStateStore::running()) << "the take goes on without a model";

    // The second model also reveals after a take, so a reveal by either desktop could be seen.
    LiveModel second(reveal);
    // Read right after construction, so the state must already come from the poll made while the
    // model started.
    const auto shown = second.on([](AppModel& model) { return model.recorder(); });
    ASSERT_TRUE(shown) << "the first poll shows the take";
    EXPECT_EQ(shown->path, take.path);
    second.on([](AppModel& model) { model.toggleTake(); });
    ASSERT_TRUE(second.eventually([](AppModel& model) { return !model.recorder(); }));
    std::this_thread::sleep_for(std::chrono::seconds(1)); // a few more polls
    // The second desktop is read on the model's thread, since the model writes to it there.
    EXPECT_EQ(second.on([&](AppModel&) { return second.desktop->revealed; }),
              (std::vector<std::vector<std::filesystem::path>>{{take.path}}));
    // The first model was gone before the stop, so it revealed nothing.
    EXPECT_TRUE(firstDesktop->revealed.empty());
    EXPECT_TRUE(shownMessages().empty());
}

TEST(ModelTakes, ATakeStoppedAfterItsModelQuitIsFinishedByTheNextLaunchOnly) {
    useMachine(controllerScenario());
    RecorderState take;
    {
        LiveModel first(chosen(SourceRef::device("usb-ddj")));
        take = recordUntilFramesArrive(first);
    }
    // As Stop and Save does: the stop comes as the application quits, and nothing watches the end.
    ASSERT_TRUE(RecorderClient::stop(15));
    const std::filesystem::path path = take.path;
    const auto copy = path.parent_path() / "Copies" / (path.stem().string() + ".m4a");
    // No model watched the take end, so no copy has been made yet.
    ASSERT_FALSE(std::filesystem::exists(copy));
    {
        // The second launch finds the finished take and makes its copy.
        LiveModel second;
        EXPECT_TRUE(second.eventually(
            [&](AppModel& model) { return model.exporting().empty() && std::filesystem::exists(copy); }, 30))
            << copy;
    }
    // The copy's write time, to show below that the next launch does not write it again.
    const auto made = std::filesystem::last_write_time(copy);

    LiveModel third;
    // The third launch starts no export, since the copy is already there.
    EXPECT_TRUE(third.on([](AppModel& model) { return model.exporting().empty(); })) << "no second copy";
    EXPECT_EQ(std::filesystem::last_write_time(copy), made);
    EXPECT_TRUE(shownMessages().empty()) << "a take stopped on request says nothing";
}

TEST(ModelTakes, ATakeOfTheTerminalRecorderThatEndedWhileNoModelRanIsLeftAlone) {
    useMachine(controllerScenario());
    const auto path = TolvanePaths::takes() / "earlier.caf";
    std::filesystem::create_directories(path.parent_path());
    {
        // The terminal recorder is launched directly with its own device and output arguments,
        // with no model involved.
        test::ChildProcess tool(binaryDir() / "bin" / "tolvane",
                                {"--device", "usb-ddj", "--out", path.string()});
        // A first line of output shows that it is recording.
        ASSERT_TRUE(tool.readLine()) << "recording";
        // SIGINT ends the take the way a terminal interrupt would.
        tool.signal(SIGINT);
        ASSERT_TRUE(tool.wait());
    }
    // The tool still writes the last take file, which is what a later model reads.
    ASSERT_EQ(RecorderStateStore::read(TolvanePaths::lastTakeFile())->path, path.string());

    // Reveal is switched on, so any handling of this take as the model's own would be visible
    // below.
    LiveModel live([](AppModel& model) { model.setRevealAfterTake(true); });
    std::this_thread::sleep_for(std::chrono::milliseconds(1200)); // a few polls
    EXPECT_TRUE(live.on([&](AppModel& model) { return listed(model, path.string()); }));
    EXPECT_EQ(live.on([](AppModel& model) { return model.errorMessage(); }), std::nullopt);
    EXPECT_TRUE(live.on([](AppModel& model) { return model.exporting().empty(); }));
    // No Copies folder at all: no copy was made for this take.
    EXPECT_FALSE(std::filesystem::exists(path.parent_path() / "Copies"));
    // Nothing was revealed, although reveal is on.
    EXPECT_TRUE(live.desktop->revealed.empty());
}

TEST(ModelTakes, FromAnAppImageEachTakeRunsTheToolFromItsPrivateCopy) {
    useMachine(controllerScenario());
    const auto copy = PrivateToolCopy::folder() / "tolvane";
    // The private copy option is set on a link built directly, with no model behind it.
    RecorderClient::Options fromImage;
    fromImage.privateToolCopy = true;
    SystemRecorderLink link(fromImage);
    // The link reports no take before one is started.
    EXPECT_TRUE(link.running() == std::nullopt);
    EXPECT_FALSE(std::filesystem::exists(copy)) << "nothing is copied before a take";

    const auto take = link.start(SourceRef::device("usb-ddj"), std::nullopt, TakeFormat::caf, std::nullopt);
    // On Linux, /proc/<pid>/exe links to the executable the process runs. Resolving the copy's
    // path as well means real paths are compared, not spellings of them.
    EXPECT_EQ(std::filesystem::read_symlink("/proc/" + std::to_string(take.pid) + "/exe"),
              std::filesystem::canonical(copy))
        << "the take does not depend on the image's mount";
    // Stops the take so it does not run on into later tests.
    ASSERT_TRUE(link.stop(15));
}

TEST(ModelTakes, AToolThatCannotOpenTheSourceGivesTheDidNotStartMessageAndItsReason) {
    useMachine(controllerScenario());
    LiveModel live(chosen(SourceRef::device("usb-ddj")));
    // The controller goes away between the model's checks and the tool's start: the tool's machine
    // has no such device.
    live.on([](AppModel& model) {
        EXPECT_TRUE(model.isPresent(SourceRef::device("usb-ddj")));
        useScenario(R"({"devices": []})");
    });
    live.on([](AppModel& model) { model.record(); });
    // Waits up to 20 seconds for the attempt to start to finish, whichever way it went.
    ASSERT_TRUE(live.eventually([](AppModel& model) { return !model.starting(); }, 20));
    EXPECT_FALSE(live.on([](AppModel& model) { return model.recorder().has_value(); }));
    EXPECT_EQ(
        shownMessages(),
        std::vector<std::string>{"The take did not start. Check that DDJ-400 is connected and playing, then "
                                 "press Record again. Details are in recorder.log in Tolvane's support "
                                 "folder."});
    // The trace records the failure together with the tool's own reason.
    EXPECT_TRUE(traced("take: did not start, device not connected: usb-ddj"));
    // The same reason is also in the recorder log that the message points to.
    EXPECT_NE(FileIO::readAll(TolvanePaths::recorderLog()).value_or("").find("device not connected: usb-ddj"),
              std::string::npos);
}

TEST(ModelTakes, AStopThatOutlastsItsWaitIsSavedAndFinishedByALaterPoll) {
    useMachine(controllerScenario());
    LiveModel live([](AppModel& model) {
        chosen(SourceRef::device("usb-ddj"))(model);
        // A stop timeout of 0 makes the stop give up waiting at once, so the take is left for a
        // later poll to finish.
        model.setStopTimeout(0);
    });
    const auto take = recordUntilFramesArrive(live);
    live.on([](AppModel& model) { model.toggleTake(); });
    const std::vector<std::string> stillSaving{"The take is still being saved. Wait a few seconds: it "
                                               "appears in your takes when it is done."};
    // The stop that gave up says so; the poll that sees the tool end lists the take and starts the
    // work after it, whose end is the last thing that could add a message.
    ASSERT_TRUE(test::eventually([&] { return !shownMessages().empty(); }, 30));
    // Waits until a poll has seen the tool end, the take is listed and the work after it is done,
    // so no later message can still arrive.
    ASSERT_TRUE(live.eventually(
        [&](AppModel& model) {
            return !model.recorder() && listed(model, take.path) && model.exporting().empty();
        },
        30));
    // The only message is the one from the stop that gave up; finishing the take later adds none.
    EXPECT_EQ(shownMessages(), stillSaving);
    // The last take file still names this take.
    EXPECT_EQ(RecorderStateStore::read(TolvanePaths::lastTakeFile())->path, take.path);
}
