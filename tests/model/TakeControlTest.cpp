/*
 * Drives AppModel's take lifecycle through a ModelRig. It covers start-up with a take already
 * running, the half-second recorder poll, record with its refusals and background start, stopping,
 * and the end-of-take work: a message, a reveal and a copy. The rig's recorder, takes listing,
 * desktop and exporter record what the model asks of them. The rig's executor moves time on
 * demand, so polls and delayed work run when a test advances it. A typical test calls makeReady,
 * starts with startedTake, ends the take through the rig's recorder and advances the clock.
 * Messages are read back from trace lines, so repeated messages are counted.
 */
#include "model/AppModel.h"

#include "capture/CaptureError.h"
#include "fixtures/PermissionsEnforced.h"
#include "fixtures/TestEnvironment.h"
#include "fixtures/model/ModelJobs.h"
#include "fixtures/model/ModelRig.h"
#include "fixtures/model/SourceRecords.h"
#include "platform/files/XdgFolders.h"
#include "recorder/Preflight.h"
#include "recorder/TolvanePaths.h"
#include "support/FileIO.h"
#include "support/HomePath.h"

#include <gtest/gtest.h>

using namespace tolvane;
using namespace tolvane::test;

namespace {

using Field = AppModel::Field;
using Severity = PreflightFinding::Severity;

// Shown when there is no final state, or when the final state belongs to a path other than the
// take that ended.
constexpr const char* unexpectedStop =
    "The recorder stopped unexpectedly. The take up to that moment is in your takes folder.";
// Shown every time a stop returns while the recorder is still finalizing; the take stays listed as
// running.
constexpr const char* stillSaving =
    "The take is still being saved. Wait a few seconds: it appears in your takes when it is done.";

/** A finished take file of the takes folder as the listing describes it. */
Take takeAt(const std::string& path, SystemTime created) {
    // Only the path and the creation time vary between tests; the other fields are the same for
    // every take.
    return Take{path, created, 1000, 60, 48000, 2};
}

/** The final state the tool writes for the take at `path`. */
RecorderState finalState(const std::string& path, std::optional<std::string> endedBecause = std::nullopt,
                         std::int64_t gaps = 0, std::int64_t writeErrors = 0) {
    // Starting from a running take keeps the device name and pid that the model saw; only the
    // path, the reason and the statistics change.
    RecorderState state = runningTake("usb", "DDJ-400");
    state.path = path;
    state.endedBecause = std::move(endedBecause);
    CaptureStats stats;
    // A nonzero frame count gives the take some audio. writeErrors is set only when asked for, so
    // a clean take carries no write-error value at all.
    stats.frames = 48000;
    stats.discontinuities = gaps;
    if (writeErrors > 0)
        stats.writeErrors = writeErrors;
    state.stats = stats;
    return state;
}

/** Every message shown, in order, also one repeated: the trace has a line for each. */
std::vector<std::string> messagesOf(const ModelRig& rig) {
    std::vector<std::string> texts;
    for (const auto& line : tracedStarting(rig, "message: "))
        texts.push_back(line.substr(9));
    return texts;
}

struct TakeControlTest : testing::Test {
    ModelRig rig;
    std::shared_ptr<AppModel> model;

    // Tracing is turned on before any model exists, so messages from start-up are captured too.
    TakeControlTest() { rig.traceOn(); }

    /** A started model with the interface chosen and heard at a good level, the microphone question settled.
     */
    void makeReady() {
        arrangeDevice(rig, inputDevice("usb", "USB Interface"));
        rig.recorder->deviceName = "USB Interface";
        rig.recorder->startedAt = rig.executor.now();
        model = rig.make();
        // Settling the microphone question, listing the source at -8 dB and selecting it leaves
        // record nothing to refuse.
        model->setAccessDecided(true);
        model->setSources({detected(SourceRef::device("usb"), "USB Interface", -8.0f)});
        model->setSelected(SourceRef::device("usb"));
        model->start();
    }

    /** The take the fake tool records, as the model started it. */
    RecorderState startedTake() {
        model->record();
        // record hands the start to the background queue; running that queue and then draining the
        // executor delivers the outcome to the model.
        rig.background->runAll();
        rig.executor.drain();
        EXPECT_TRUE(model->recorder());
        // An empty state is returned when no take started, after the EXPECT above has already
        // failed.
        return model->recorder().value_or(RecorderState{});
    }

    std::vector<std::string> messages() const { return messagesOf(rig); }
};

} // namespace

// Start-up and the recorder poll.

TEST_F(TakeControlTest, StartShowsATakeLeftRunningAtOnceAndPollsEveryHalfSecond) {
    auto take = runningTake("usb", "DDJ-400");
    // 3725 seconds is 1 hour, 2 minutes and 5 seconds, so the menu bar shows 1:02:05 straight
    // after start.
    take.startedAt = rig.executor.now() - std::chrono::seconds(3725);
    rig.recorder->setRunning(take);
    rig.takes->folders[TolvanePaths::takes()] = {takeAt(take.path, distantPast),
                                                 takeAt("/home/dj/Music/Tolvane/old.caf", distantPast)};
    model = rig.make();
    model->start();
    ASSERT_TRUE(model->recorder());
    EXPECT_EQ(model->recorder()->path, take.path);
    EXPECT_EQ(model->menuBarElapsed(), "1:02:05");
    ASSERT_EQ(model->takes().size(), 1u) << "the take being recorded is left out";
    EXPECT_EQ(model->takes().front().name(), "old");
    EXPECT_TRUE(model->deckState().is<DeckState::Recording>());

    const int polls = rig.recorder->runningCalls;
    // Half a second brings exactly one more poll, but the shown time stays at 1:02:05 because a
    // whole second has not yet passed.
    rig.executor.advance(0.5);
    EXPECT_EQ(rig.recorder->runningCalls, polls + 1);
    EXPECT_EQ(model->menuBarElapsed(), "1:02:05");
    // The second half-second makes 3726 seconds, which is shown as 1:02:06.
    rig.executor.advance(0.5);
    EXPECT_EQ(model->menuBarElapsed(), "1:02:06");
    // The live model holds one watch on the device list.
    EXPECT_EQ(rig.hardware->liveWatches(), 1u);

    // Dropping the test's reference must end both the device watch and the poll timer.
    model.reset();
    // The first update check's due test holds the model until it has run.
    rig.executor.advance(AppModel::firstUpdateDueTest);
    EXPECT_EQ(rig.hardware->liveWatches(), 0u);
    const int last = rig.recorder->runningCalls;
    rig.executor.advance(1);
    EXPECT_EQ(rig.recorder->runningCalls, last) << "the timer went with the model";
}

TEST_F(TakeControlTest, ThePollWakesTheViewsOnlyWhenTheTakeMoved) {
    auto take = runningTake("usb", "DDJ-400");
    take.startedAt = rig.executor.now();
    rig.recorder->setRunning(take);
    model = rig.make();
    model->start();
    int notified = 0;
    // Recorder changes add 1 and elapsed-time changes add 100, so a total of exactly 1 means the
    // recorder field alone was notified.
    const auto counting = model->observe(Field::recorder, [&] { ++notified; });
    const auto elapsed = model->observe(Field::menuBarElapsed, [&] { notified += 100; });

    struct Case {
        const char* change;
        std::function<void(RecorderState&)> apply;
        bool moves;
    };
    // Only statistics appearing or vanishing, a frame count change, a new path or a new pid count
    // as movement; peak, gaps and device name wake nothing.
    const Case cases[] = {
        {"nothing", [](RecorderState&) {}, false},
        {"statistics appear", [](RecorderState& s) { s.stats = CaptureStats{}; }, true},
        {"frames grow", [](RecorderState& s) { s.stats->frames += 24000; }, true},
        {"the peak rises", [](RecorderState& s) { s.stats->peak = 0.9f; }, false},
        {"a gap", [](RecorderState& s) { s.stats->discontinuities = 1; }, false},
        {"the name", [](RecorderState& s) { s.deviceName = "Renamed"; }, false},
        {"another path", [](RecorderState& s) { s.path = "/home/dj/Music/Tolvane/other.caf"; }, true},
        {"another pid", [](RecorderState& s) { s.pid += 1; }, true},
        {"statistics gone", [](RecorderState& s) { s.stats.reset(); }, true},
    };
    for (const auto& c : cases) {
        // Changes pile up, because each case is applied on top of the earlier ones; "frames grow"
        // relies on the statistics that the case before it added.
        c.apply(take);
        rig.recorder->setRunning(take);
        notified = 0;
        model->pollRecorder();
        EXPECT_EQ(notified, c.moves ? 1 : 0) << c.change;
    }
    // A poll that does not move keeps the stored state. The "Renamed" name arrived together with
    // the later path change, which did move, so it stays while "Renamed again" is ignored.
    take.deviceName = "Renamed again";
    rig.recorder->setRunning(take);
    model->pollRecorder();
    EXPECT_EQ(model->recorder()->deviceName, "Renamed") << "kept from the last poll that moved";
}

TEST_F(TakeControlTest, ATakeThatEndsGetsItsEndOfTakeWorkOnce) {
    auto take = runningTake("usb", "DDJ-400");
    rig.recorder->setRunning(take);
    const auto now = rig.executor.now();
    rig.takes->folders[TolvanePaths::takes()] = {
        takeAt("/home/dj/Music/Tolvane/older.caf", now - std::chrono::hours(24)), takeAt(take.path, now)};
    rig.preferences->set("revealAfterTake", true);
    model = rig.make();
    model->start();
    EXPECT_EQ(model->takes().size(), 1u);
    EXPECT_TRUE(rig.desktop->revealed.empty());

    // The final state names a reason, and the poll half a second later finds no running take.
    rig.recorder->endTake(finalState(take.path, "device-lost"));
    rig.executor.advance(0.5);
    EXPECT_FALSE(model->recorder());
    EXPECT_EQ(model->menuBarElapsed(), "");
    EXPECT_EQ(model->takes().size(), 2u) << "listed again, with the take that ended";
    EXPECT_EQ(rig.desktop->revealed, (std::vector<std::vector<std::filesystem::path>>{{take.path}}));
    EXPECT_EQ(messages(), std::vector<std::string>{"DDJ-400 was disconnected. The take ends where the device "
                                                   "left, and the file is intact."});

    // Five more seconds of polls must not repeat the message or the reveal.
    rig.executor.advance(5);
    EXPECT_EQ(messages().size(), 1u);
    EXPECT_EQ(rig.desktop->revealed.size(), 1u);
}

TEST_F(TakeControlTest, ARevealThatFailsAfterATakeLeavesWhyTheTakeEnded) {
    const struct {
        std::optional<std::string> endedBecause;
        std::string message;
    } cases[] = {
        {"device-lost",
         "DDJ-400 was disconnected. The take ends where the device left, and the file is intact."},
        {std::nullopt,
         "No file manager is installed to show mix.caf. Install one, such as Files or Dolphin, or "
         "open ~/Music/Tolvane yourself."},
    };
    for (const auto& c : cases) {
        // Each case uses a fresh rig, so messages and reveals from the previous case do not carry
        // over.
        ModelRig fresh;
        auto take = runningTake("usb", "DDJ-400");
        take.path = (TolvanePaths::takes() / "mix.caf").string();
        fresh.recorder->setRunning(take);
        fresh.takes->folders[TolvanePaths::takes()] = {takeAt(take.path, fresh.executor.now())};
        fresh.preferences->set("revealAfterTake", true);
        // The reveal fails in both cases. When a reason exists, its message stays; without one,
        // the failed reveal is shown, naming the file and the takes folder in home-relative form.
        fresh.desktop->failure = "nothing answered";
        const auto ended = fresh.make();
        ended->start();
        fresh.recorder->endTake(finalState(take.path, c.endedBecause));
        fresh.executor.advance(0.5);
        EXPECT_EQ(ended->errorMessage(), c.message);
    }
}

TEST_F(TakeControlTest, ATakeThatEndedBeforeLaunchGivesNothing) {
    // Without an app take file to mark it, a final state found at launch brings no message, no
    // reveal and no change to the listing.
    rig.recorder->setFile(TolvanePaths::lastTakeFile(),
                          finalState("/home/dj/Music/Tolvane/mix.caf", "disk-full"));
    rig.preferences->set("revealAfterTake", true);
    rig.takes->folders[TolvanePaths::takes()] = {takeAt("/home/dj/Music/Tolvane/mix.caf", distantPast)};
    model = rig.make();
    model->start();
    rig.executor.advance(2);
    EXPECT_EQ(model->errorMessage(), std::nullopt);
    EXPECT_TRUE(rig.desktop->revealed.empty());
    EXPECT_EQ(model->takes().size(), 1u);
}

// Takes that ended while no run of the application watched them.

TEST_F(TakeControlTest, AnApplicationsTakeThatEndedUnwatchedIsFinishedByOneLaunchOnly) {
    const std::string deviceLost =
        "DDJ-400 was disconnected. The take ends where the device left, and the file is intact.";
    const auto file = TolvanePaths::takes() / "mix-2026-03-14_21-05-09.caf";
    const auto copy = TolvanePaths::takes() / "Copies" / "mix-2026-03-14_21-05-09.m4a";
    // A copied take must appear exactly once in this music inbox.
    const auto inbox = freshFolder("library") / "Automatically Add to Music";
    std::filesystem::create_directories(inbox);
    RecorderState started = runningTake("usb", "DDJ-400");
    started.path = file.string();
    started.startedAt = rig.executor.now() - std::chrono::hours(2);
    const auto endedAs = [&](std::optional<std::string> reason) {
        auto final = finalState(file.string(), std::move(reason));
        final.startedAt = started.startedAt;
        return final;
    };
    // older began a day before the marked take and later began an hour after it. An earlier take's
    // final state gets the unexpected-stop message. A later one means the marked take ended in an
    // unknown way, so it gets no message.
    auto older = finalState((TolvanePaths::takes() / "older.caf").string(), "disk-full");
    older.startedAt = started.startedAt - std::chrono::hours(24);
    auto later = finalState((TolvanePaths::takes() / "later.caf").string(), "disk-full");
    later.startedAt = started.startedAt + std::chrono::hours(1);

    struct Case {
        const char* what;
        bool marked; ///< started by the application, not by the terminal recorder
        bool fileKept;
        RecorderState last;
        std::vector<std::string> messages;
        bool copied;
    };
    const Case cases[] = {
        {"unplugged after Keep Recording", true, true, endedAs("device-lost"), {deviceLost}, true},
        {"stopped by Stop and Save", true, true, endedAs(std::nullopt), {}, true},
        {"its recorder was killed", true, true, older, {unexpectedStop}, true},
        {"a terminal take ended since: how it ended is unknown", true, true, later, {}, true},
        {"its file is gone", true, false, endedAs("device-lost"), {deviceLost}, false},
        {"a take of the terminal recorder", false, true, endedAs("device-lost"), {}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ModelRig rig;
        rig.traceOn();
        rig.preferences->set("revealAfterTake", true);
        rig.takes->folders[TolvanePaths::takes()] = {takeAt(file.string(), started.startedAt)};
        // This loop's rig is fresh, but the folders on disk are shared by all cases, so they are
        // removed and made again for each case.
        std::filesystem::remove_all(TolvanePaths::takes());
        std::filesystem::create_directories(TolvanePaths::takes());
        std::filesystem::remove_all(inbox);
        std::filesystem::create_directories(inbox);
        if (c.fileKept)
            FileIO::writeAtomically(file, "take audio");
        // Only an app take file marks the take as the application's; the last take file says how
        // the latest take ended.
        if (c.marked)
            rig.recorder->setFile(TolvanePaths::appTakeFile(), started);
        rig.recorder->setFile(TolvanePaths::lastTakeFile(), c.last);
        // Two launches before the first one's copy has run, as when they race or the first one
        // dies in the middle, then one more after it.
        std::vector<std::shared_ptr<AppModel>> launches;
        for (int launch = 0; launch < 3; ++launch) {
            launches.push_back(rig.make());
            launches.back()->setMusicInboxChoice(inbox);
            launches.back()->start();
            // The first launch is not settled, so the second one starts while the first one's work
            // is still queued; the settles after the second and third launches run everything that
            // is queued.
            if (launch > 0)
                settle(rig);
        }
        // Two seconds are enough for any delayed end-of-take message to appear.
        rig.executor.advance(2);
        EXPECT_EQ(messagesOf(rig), c.messages);
        // Across the three launches, the take is copied at most once.
        ASSERT_EQ(rig.exporter->exports.size(), c.copied ? 1u : 0u);
        if (c.copied) {
            EXPECT_EQ(rig.exporter->exports.front().destination, copy);
            // The tag's recorded time is when the take began, two hours before now, and not when
            // the copying launch ran.
            EXPECT_EQ(rig.tagger->tagged.front().second.recorded, started.startedAt)
                << "tagged with the time the take began";
            EXPECT_EQ(std::distance(std::filesystem::directory_iterator(inbox), {}), 1) << "added to Music";
        }
        EXPECT_TRUE(rig.desktop->revealed.empty()) << "nothing pops up for a take ended long ago";
    }
}

TEST_F(TakeControlTest, ATakeLeftByTheQuitQuestionIsFinishedByTheNextLaunchAndAWatchedOneNever) {
    struct Case {
        const char* what;
        std::function<void(TakeControlTest&, const RecorderState&)> end;
        std::vector<std::string> messages;
    };
    const Case cases[] = {
        {"Stop and Save: stopped, then quit",
         [](TakeControlTest& t, const RecorderState&) {
             // Stopping through the rig's recorder and then dropping the model ends the take while
             // no model is polling.
             t.rig.recorder->stop(AppModel::defaultStopTimeout);
             t.model.reset();
         },
         {}},
        {"Keep Recording, then the device is unplugged",
         [](TakeControlTest& t, const RecorderState& take) {
             // The model goes first, so the device-lost end happens while nothing polls.
             t.model.reset();
             t.rig.recorder->endTake(finalState(take.path, "device-lost"));
         },
         {"DDJ-400 was disconnected. The take ends where the device left, and the file is intact."}},
        {"stopped from the window",
         [](TakeControlTest& t, const RecorderState&) {
             // Stopping from the window and settling lets this model do the end-of-take work
             // itself; the next launches must not repeat it.
             t.model->toggleTake();
             settle(t.rig);
             t.model.reset();
         },
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The cases share the fixture's rig, so exports and trace entries from the previous case
        // are cleared first.
        rig.exporter->exports.clear();
        rig.traceSink->systemLogEntries.clear();
        makeReady();
        const auto take = startedTake();
        // The file must exist on disk, because a take whose file is gone is not copied.
        FileIO::writeAtomically(take.path, "take audio");
        c.end(*this, take);
        // There are two relaunches, each settled, and across all runs only one copy is made.
        for (int launch = 0; launch < 2; ++launch) {
            model = rig.make();
            model->start();
            settle(rig);
        }
        EXPECT_EQ(messages(), c.messages);
        ASSERT_EQ(rig.exporter->exports.size(), 1u) << "one copy, by whichever run saw the end";
        EXPECT_EQ(rig.exporter->exports.front().take, take.path);
    }
}

// What a take that ended says.

TEST_F(TakeControlTest, FinishTakeShowsAtMostOneMessageByTheFirstRuleThatApplies) {
    const std::string path = "/home/dj/Music/Tolvane/mix.caf";
    struct Case {
        const char* what;
        std::optional<RecorderState> final;
        std::optional<std::string> message;
    };
    // Without statistics and without a reason, there is nothing to report.
    RecorderState noStatistics = finalState(path);
    noStatistics.stats.reset();
    // The cases follow the rule order. A final state for another path counts as none. Write errors
    // beat any reason, and a known reason beats gaps. An unknown reason falls through to the gaps,
    // and a clean take says nothing.
    const Case cases[] = {
        {"no final state", std::nullopt, unexpectedStop},
        {"an older take's final state", finalState("/home/dj/Music/Tolvane/older.caf", "disk-full"),
         unexpectedStop},
        {"write errors beat the reason", finalState(path, "disk-full", 2, 3),
         "Part of this take did not reach the disk, so the file is shorter than your mix. Check the disk "
         "that holds the takes folder."},
        {"disk-full", finalState(path, "disk-full"),
         "The disk ran out of space. Tolvane closed the take while it was still whole. Free some space, or "
         "choose another takes folder in Settings."},
        {"source-quit", finalState(path, "source-quit"),
         "DDJ-400 quit, so the take ends there. The file is intact."},
        {"device-lost", finalState(path, "device-lost"),
         "DDJ-400 was disconnected. The take ends where the device left, and the file is intact."},
        {"rate-changed", finalState(path, "rate-changed"),
         "The sample rate of DDJ-400 changed, so Tolvane ended the take there. The file plays at the right "
         "speed. Start a new take to keep recording."},
        {"input-stalled", finalState(path, "input-stalled"),
         "DDJ-400 stopped sending audio, so Tolvane ended the take where the audio stopped. Check the cable "
         "or the DJ app, then start a new take."},
        {"wav-limit", finalState(path, "wav-limit"),
         "The WAV take reached its 4 GB limit, so Tolvane closed it while it was still whole. CAF, the "
         "default format, has no limit."},
        {"a reason beats the gaps", finalState(path, "source-quit", 4),
         "DDJ-400 quit, so the take ends there. The file is intact."},
        {"an unknown reason falls to the gaps", finalState(path, "cosmic-rays", 1),
         "The take has 1 gap, for example where the computer slept. The rest of the file is intact."},
        {"three gaps", finalState(path, std::nullopt, 3),
         "The take has 3 gaps, for example where the computer slept. The rest of the file is intact."},
        {"a clean take", finalState(path), std::nullopt},
        {"no statistics", noStatistics, std::nullopt},
    };
    model = rig.make();
    for (const auto& c : cases) {
        rig.recorder->setFile(TolvanePaths::lastTakeFile(), c.final);
        // Clearing the message each time stops a case from passing on the previous case's message.
        model->showError(std::nullopt);
        // finishTake is called directly with the path and no running take, so only the final-state
        // file decides the message.
        model->finishTake(path);
        EXPECT_EQ(model->errorMessage(), c.message) << c.what;
    }
}

// Record.

TEST_F(TakeControlTest, RecordRefusesSilentlyWhileATakeRunsOrStarts) {
    makeReady();
    // record clears showsTakes when it goes ahead, so a refusal that still did something would
    // show up here.
    model->setShowsTakes(true);
    model->setRecorder(runningTake("usb", "USB Interface"));
    model->record();
    model->setRecorder(std::nullopt);
    // Starting without a recorder is the second state that record refuses in.
    model->setStarting(true);
    model->record();
    EXPECT_TRUE(model->showsTakes()) << "refused before anything happens";
    EXPECT_EQ(rig.background->pending(), 0u);
    EXPECT_TRUE(messages().empty());
}

TEST_F(TakeControlTest, RecordWithoutASourceWaitsForTheDetectionOrSaysSo) {
    struct Case {
        const char* what;
        bool decided;
        bool detecting;
        bool waits;
    };
    // record waits while the microphone question is open or a detection runs, and then marks when
    // it was pressed and starts listening; when neither holds, it refuses with a message.
    const Case cases[] = {
        {"microphone question open", false, false, true},
        {"a detection runs", true, true, true},
        {"nothing more to come", true, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ModelRig rig;
        rig.microphone->current = MicrophoneAuthority::Status::notDetermined;
        const auto model = rig.make();
        model->setAccessDecided(c.decided);
        model->setDetecting(c.detecting);
        model->setShowsTakes(true);
        model->record();
        EXPECT_FALSE(model->showsTakes());
        EXPECT_EQ(model->recordPressedAt().has_value(), c.waits);
        EXPECT_EQ(model->listening(), c.waits) << "listening begins";
        EXPECT_EQ(model->errorMessage(),
                  c.waits
                      ? std::nullopt
                      : std::optional<std::string>("There is nothing to record from yet. Choose a source, or "
                                                   "press SETUP at the top of the window."));
        // Neither waiting nor refusing queues a start.
        EXPECT_EQ(rig.background->pending(), 0u);
    }
}

TEST_F(TakeControlTest, RecordRefusesAnAbsentSourceBeforeThePreflight) {
    model = rig.make();
    model->setAccessDecided(true);
    model->setSources({detected(SourceRef::device("usb"), "USB Interface", -8.0f)});
    model->setSelected(SourceRef::device("usb"));
    // The source is listed, but no device is arranged in the rig, so it counts as not connected.
    model->record();
    EXPECT_EQ(model->errorMessage(),
              "USB Interface is not connected. Check the cable, or pick another source.");
    EXPECT_TRUE(model->findings().empty()) << "the preflight did not run";
    EXPECT_EQ(rig.background->pending(), 0u);
}

TEST_F(TakeControlTest, RecordRefusedByTheFolderShowsTheFirstBlockerOfTheList) {
    // The device runs at 32000 Hz, which blocks. The takes folder is on an unplugged drive, a
    // second blocker, yet the sample rate comes first in the list and is the one shown.
    arrangeDevice(rig, inputDevice("usb", "USB Interface", "usb", "line", 2, 32000));
    rig.volumes->unpluggedDrives["/media/dj/Gig"] = "Gig";
    model = rig.make();
    model->setAccessDecided(true);
    model->setTakesFolder("/media/dj/Gig/Tolvane");
    model->setSources({detected(SourceRef::device("usb"), "USB Interface", -8.0f)});
    model->setSelected(SourceRef::device("usb"));
    model->record();
    EXPECT_EQ(model->errorMessage(), "Sample rate 32,000 Hz. Set USB Interface to 44,100 or 48,000 Hz in the "
                                     "sound settings.");
    EXPECT_EQ(rig.background->pending(), 0u);

    // A level blocker alone leaves the decision to the user.
    rig.volumes->unpluggedDrives.clear();
    // A 0 dB peak with the rate set to 48000 leaves the level finding as the only one.
    model->setSources({detected(SourceRef::device("usb"), "USB Interface", 0.0f)});
    rig.audio->devices.front().sampleRate = 48000;
    // Clearing the earlier message ensures that an unchanged message cannot pass as a new one.
    model->showError(std::nullopt);
    model->record();
    EXPECT_EQ(model->errorMessage(), std::nullopt);
    EXPECT_TRUE(model->starting());
}

TEST_F(TakeControlTest, RecordStartsTheTakeInTheBackgroundAndShowsItAtOnce) {
    makeReady();
    // Starting at channel 2 of a four-channel device gives the pair 2 and 3.
    model->setFirstChannel(std::map<std::string, std::int64_t>{{"usb", 2}});
    rig.audio->devices.front().inputChannels = 4;
    model->setFormat(TakeFormat::wav);
    model->record();
    EXPECT_TRUE(model->starting());
    EXPECT_TRUE(model->deckState().is<DeckState::Starting>());
    EXPECT_EQ(rig.recorder->starts, 0) << "nothing blocks the executor";
    model->record();
    EXPECT_EQ(rig.background->pending(), 1u) << "a second press while starting is ignored";

    rig.background->runAll();
    EXPECT_TRUE(std::filesystem::is_directory(TolvanePaths::takes())) << "the takes folder is made first";
    rig.executor.drain();
    EXPECT_FALSE(model->starting());
    ASSERT_TRUE(model->recorder());
    const auto& take = *model->recorder();
    EXPECT_EQ(std::filesystem::path(take.path).parent_path(), TolvanePaths::takes());
    EXPECT_EQ(std::filesystem::path(take.path).filename(),
              TolvanePaths::takeFileName(TakeFormat::wav, rig.executor.now()));
    EXPECT_EQ(take.channels, (std::vector<std::int64_t>{2, 3}));
    EXPECT_EQ(take.format, TakeFormat::wav);
    EXPECT_EQ(tracedStarting(rig, "take: "), std::vector<std::string>{"take: started, " + take.path});
    // The rate the take started at is remembered for the source both in memory and in the saved
    // file.
    EXPECT_EQ(model->memory().lastRate(SourceRef::device("usb")), 48000);
    EXPECT_EQ(SourceMemory::load(SourceMemory::file()).lastRate(SourceRef::device("usb")), 48000);
}

TEST_F(TakeControlTest, AFailedStartBlamesTheTakesFolderOnlyWhenItCouldNotBeMade) {
    struct Case {
        const char* what;
        std::filesystem::path folder;
        std::exception_ptr failure;
        std::string message;
        std::string trace;
        std::optional<std::filesystem::path> readOnly = std::nullopt;
    };
    // A regular file named Music makes creating Tolvane beneath it fail with "Not a directory".
    const auto underAFile = fileWith("not a folder", "Music") / "Tolvane";
    const auto music = freshFolder("read-only") / "Music";
    // Messages show folders shortened relative to home, while the trace keeps full paths.
    const auto shown = [](const std::filesystem::path& folder) {
        return HomePath::shortened(folder, XdgFolders::home());
    };
    std::filesystem::create_directories(music / "Kept");
    const std::string didNotStart =
        "The take did not start. Check that USB Interface is connected and playing, "
        "then press Record again. Details are in recorder.log in Tolvane's support "
        "folder.";
    // Only failures about the takes folder name that folder; a failure at the support folder or
    // the source gives the general did-not-start message.
    const Case cases[] = {
        {"the takes folder cannot be made", underAFile, nullptr,
         "Tolvane cannot write to " + underAFile.string() +
             ". Connect the drive, or choose another takes folder in Settings.",
         "take: did not start, filesystem error: cannot create directories: Not a directory"},
        {"the support folder cannot be made", TolvanePaths::takes(),
         std::make_exception_ptr(
             std::filesystem::filesystem_error("cannot create directories", TolvanePaths::support(),
                                               std::make_error_code(std::errc::read_only_file_system))),
         didNotStart,
         "take: did not start, filesystem error: cannot create directories: Read-only file system"},
        {"the tool cannot open the source", TolvanePaths::takes(),
         std::make_exception_ptr(CaptureError("device not connected: usb")), didNotStart,
         "take: did not start, device not connected: usb"},
        {"a read-only music folder, the takes folder to make inside it", music / "Tolvane", nullptr,
         "Tolvane cannot make the takes folder " + shown(music / "Tolvane") + ": " + shown(music) +
             " is read-only. Make that folder writable, or choose another takes folder in Settings.",
         "take: did not start, " + music.string() + " is read-only", music},
        {"a read-only takes folder", music / "Kept", nullptr,
         "Tolvane cannot write to the takes folder " + shown(music / "Kept") +
             ": it is read-only. Make it writable, or choose another takes folder in Settings.",
         "take: did not start, " + (music / "Kept").string() + " is read-only", music / "Kept"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        rig.traceSink->systemLogEntries.clear();
        makeReady();
        model->setTakesFolder(c.folder);
        rig.recorder->startFailure = c.failure;
        // Owner write is removed just for the read-only cases and added back after the background
        // run, before draining, so later cases and cleanup can write there again.
        if (c.readOnly)
            std::filesystem::permissions(*c.readOnly, std::filesystem::perms::owner_write,
                                         std::filesystem::perm_options::remove);
        {
            PermissionsEnforced enforced;
            model->record();
            rig.background->runAll();
        }
        if (c.readOnly)
            std::filesystem::permissions(*c.readOnly, std::filesystem::perms::owner_write,
                                         std::filesystem::perm_options::add);
        rig.executor.drain();
        EXPECT_FALSE(model->starting());
        EXPECT_FALSE(model->recorder());
        EXPECT_EQ(model->errorMessage(), c.message);
        const auto lines = tracedStarting(rig, "take: ");
        ASSERT_EQ(lines.size(), 1u);
        // starts_with is used because the trace line may carry more after the expected part.
        EXPECT_TRUE(lines.front().starts_with(c.trace)) << lines.front();
        EXPECT_TRUE(model->deckState().is<DeckState::Ready>());
    }
}

TEST_F(TakeControlTest, AStartOutcomeAfterItsTakeWasSeenToEndDoesNotBringItBack) {
    makeReady();
    model->record();
    rig.background->runAll(); // the tool is up; its outcome waits in the executor's queue
    // A poll before the start outcome arrives sees the take running; the poll after endTake sees
    // it gone.
    model->pollRecorder();
    ASSERT_TRUE(model->recorder()) << "a poll saw the take start";
    const std::string path = model->recorder()->path;
    rig.recorder->endTake(finalState(path, "input-stalled"));
    model->pollRecorder();
    ASSERT_FALSE(model->recorder()) << "and end";

    // Draining now delivers the stale start outcome, which must neither bring the recorder back
    // nor leave starting set.
    rig.executor.drain();
    EXPECT_FALSE(model->recorder());
    EXPECT_FALSE(model->starting());
    rig.executor.advance(2);
    ASSERT_EQ(messages().size(), 1u) << "the end-of-take work ran once";
    EXPECT_TRUE(messages().front().starts_with("DDJ-400 stopped sending audio"));
}

TEST_F(TakeControlTest, ATakeThatEndedBeforeAnyPollSawItStillGetsItsEndOfTakeWork) {
    makeReady();
    model->record();
    rig.background->runAll();
    // The take is read from the rig's recorder, because no poll has told the model about it.
    const auto started = rig.recorder->running();
    ASSERT_TRUE(started);
    rig.recorder->endTake(finalState(started->path, "disk-full"));
    rig.executor.drain(); // the outcome of a take that no poll has seen, and that is gone already
    EXPECT_FALSE(model->recorder());
    rig.executor.advance(2);
    EXPECT_EQ(messages(),
              std::vector<std::string>{"The disk ran out of space. Tolvane closed the take while it "
                                       "was still whole. Free some space, or choose another takes "
                                       "folder in Settings."});
}

TEST_F(TakeControlTest, ATakeStoppedAsItStartedSaysSoAndGetsItsEndOfTakeWorkOnce) {
    // A poll saw the tool up, and a stop ended it before the start saw it: the start fails, in
    // either order with the stop's own return.
    for (const bool startFailsFirst : {false, true}) {
        SCOPED_TRACE(startFailsFirst ? "the start fails first" : "the stop returns first");
        rig.traceSink->systemLogEntries.clear();
        rig.desktop->revealed.clear();
        rig.preferences->set("revealAfterTake", true);
        makeReady();
        model->record();
        const auto take = runningTake("usb", "USB Interface");
        // The take is listed so that the end-of-take reveal has a file to show.
        rig.takes->folders[model->takesFolder()] = {takeAt(take.path, rig.executor.now())};
        rig.recorder->setRunning(take);
        model->pollRecorder();
        // A poll during the start makes the model starting and recording at once.
        ASSERT_TRUE(model->starting() && model->recorder());
        // toggleTake queues a stop behind the pending start, and the start is then made to fail.
        model->toggleTake();
        rig.recorder->startFailure = std::make_exception_ptr(CaptureError("the recorder did not start"));
        // runPending(0) runs the start first, after endTake has already ended the take;
        // runPending(1) runs the stop first, and settle runs whatever is left.
        if (startFailsFirst) {
            rig.recorder->endTake(take);
            rig.background->runPending(0);
            rig.executor.drain();
        } else {
            rig.background->runPending(1);
            rig.executor.drain();
        }
        settle(rig);
        rig.executor.advance(5);
        EXPECT_FALSE(model->starting());
        EXPECT_FALSE(model->recorder());
        EXPECT_EQ(messages(), std::vector<std::string>{
                                  "The take was stopped as it started, so it holds no more than a moment."});
        EXPECT_EQ(rig.desktop->revealed.size(), 1u) << "the end-of-take work ran once";
        // The start failure is reset so the next pass begins normally.
        rig.recorder->startFailure = nullptr;
    }
}

// Stopping.

TEST_F(TakeControlTest, ToggleStopsTheRunningTakeAndTheEndIsHandledAtOnce) {
    makeReady();
    startedTake();
    model->toggleTake();
    EXPECT_TRUE(model->recorder()) << "still recording until the poll sees it gone";
    rig.background->runAll();
    rig.executor.drain();
    EXPECT_EQ(rig.recorder->stops, 1);
    // With no timeout set, the stop uses the default timeout.
    EXPECT_EQ(rig.recorder->lastTimeout, AppModel::defaultStopTimeout);
    EXPECT_FALSE(model->recorder());
    EXPECT_EQ(messages(), std::vector<std::string>{}) << "a take stopped on request says nothing";
    EXPECT_TRUE(model->deckState().is<DeckState::Ready>());

    // A timeout of 0.5 seconds is passed to the stop unchanged, also when stopping through
    // stopTake.
    model->setStopTimeout(0.5);
    startedTake();
    model->stopTake();
    rig.background->runAll();
    EXPECT_EQ(rig.recorder->lastTimeout, 0.5);
}

TEST_F(TakeControlTest, AStopThatTimesOutSaysSoAndTheLaterEndIsHandledOnce) {
    makeReady();
    const auto take = startedTake();
    // The rig's recorder reports that it is still finalizing, so the stop returns without the take
    // ending.
    rig.recorder->stillFinalizing = true;
    model->toggleTake();
    rig.background->runAll();
    rig.executor.drain();
    EXPECT_EQ(messages(), std::vector<std::string>{stillSaving});
    EXPECT_EQ(tracedStarting(rig, "take: stop, "),
              std::vector<std::string>{"take: stop, the recorder (pid " + std::to_string(take.pid) +
                                       ") is still finalizing " + take.path});
    EXPECT_TRUE(model->recorder());

    model->toggleTake();
    rig.background->runAll();
    rig.executor.drain();
    EXPECT_EQ(rig.recorder->stops, 2) << "nothing marks the take as stopping";

    // The take then ends with 2 gaps. The poll half a second later sees that, and three more
    // seconds let the gap message appear after the two finalizing messages.
    rig.recorder->endTake(finalState(take.path, std::nullopt, 2));
    rig.executor.advance(0.5);
    rig.executor.advance(3);
    EXPECT_EQ(messages(),
              (std::vector<std::string>{stillSaving, stillSaving,
                                        "The take has 2 gaps, for example where the computer slept. "
                                        "The rest of the file is intact."}));
}

// What the controls show.

TEST_F(TakeControlTest, DeckStateTakesTheFirstCaseThatApplies) {
    model = rig.make();
    const Take onDeck{"/m/mix.caf", SystemTime{}, 1, 1954, 48000, 2};
    auto running = runningTake("usb", "DDJ-400");
    running.startedAt = rig.executor.now();
    struct Case {
        const char* what;
        std::function<void()> arrange;
        DeckState state;
    };
    // Each case builds on the earlier ones, so every state is checked with all earlier conditions
    // still true; that is how starting is shown to beat listening, and the take on the deck to
    // beat everything.
    const Case cases[] = {
        {"nothing chosen", [] {}, {DeckState::NoSource{}}},
        {"chosen", [&] { model->setSelected(SourceRef::device("usb")); }, {DeckState::Ready{}}},
        {"listening", [&] { model->setDetecting(true); }, {DeckState::Listening{}}},
        {"starting beats listening", [&] { model->setStarting(true); }, {DeckState::Starting{}}},
        {"recording", [&] { model->setRecorder(running); }, {DeckState::Recording{running.startedAt}}},
        {"a take on the deck beats all",
         [&] {
             model->setPlaying(onDeck);
             model->setPlaybackLength(1954);
             model->setPlaybackPosition(760.3);
             model->setPlaybackPaused(true);
         },
         {DeckState::Playing{760.3, 1954, true}}},
    };
    for (const auto& c : cases) {
        c.arrange();
        EXPECT_EQ(model->deckState(), c.state) << c.what;
    }
}

TEST_F(TakeControlTest, StatusLineSummarisesTheWorstFinding) {
    PreflightInput good;
    good.sourceName = "DDJ-400";
    good.sourcePresent = true;
    good.sampleRate = 48000;
    good.peakDB = -8;
    // 400 GB free at 288000 bytes a second is about 386 hours of recording, so the disk raises no
    // finding.
    good.freeBytes = 400'000'000'000;
    good.bytesPerSecond = 288000;
    auto low = good;
    // A peak of -30 dB gives the low-level warning.
    low.peakDB = -30;
    auto lowAndSlow = low;
    lowAndSlow.sampleRate = 32000;
    auto lowAndChanged = low;
    // A last rate of 44100 that differs from the current 48000 adds a second warning.
    lowAndChanged.lastSampleRate = 44100;
    auto withoutLevel = Preflight::run(good);
    // Without the level finding the line reads "Ready. " with nothing after it, which shows that
    // the level text comes from that finding.
    std::erase_if(withoutLevel, [](const auto& f) { return f.check == PreflightFinding::Check::level; });

    struct Case {
        const char* what;
        std::vector<PreflightFinding> findings;
        AppModel::StatusLine line;
    };
    // A blocker wins over a warning listed before it; with two warnings, the low level is the one
    // shown.
    const Case cases[] = {
        {"no findings", {}, {"Listening for your mix", Severity::ok}},
        {"all ok", Preflight::run(good), {"Ready. Level good", Severity::ok}},
        {"all ok without a level", withoutLevel, {"Ready. ", Severity::ok}},
        {"a warning after a blocker",
         Preflight::run(lowAndSlow),
         {"Sample rate 32,000 Hz", Severity::blocker}},
        {"two warnings", Preflight::run(lowAndChanged), {"Low: peak -30 dB", Severity::warning}},
        {"no source", Preflight::noSource({}), {"No cabled source or DJ app found", Severity::blocker}},
    };
    model = rig.make();
    for (const auto& c : cases) {
        model->setFindings(c.findings);
        EXPECT_EQ(model->statusLine(), c.line) << c.what;
    }
}

// The world around the take.

TEST_F(TakeControlTest, ADeviceChangeDetectsAgainOnceTheMicrophoneQuestionIsSettled) {
    arrangeDevice(rig, inputDevice("usb", "USB Interface"));
    model = rig.make();
    model->start();
    // A device change before access is decided starts neither detection nor listening.
    rig.hardware->changeDeviceList();
    rig.executor.drain();
    EXPECT_FALSE(model->detecting());
    EXPECT_FALSE(model->listening()) << "nothing before the question is settled";

    model->setAccessDecided(true);
    // Once access is decided, the same change starts a detection.
    rig.hardware->changeDeviceList();
    rig.executor.drain();
    EXPECT_TRUE(model->detecting());
}

TEST_F(TakeControlTest, BecomingActiveReadsTheMicrophonePermissionAgain) {
    model = rig.make();
    model->start();
    rig.microphone->current = MicrophoneAuthority::Status::denied;
    // Becoming active reads the permission again, and a denial replaces the findings with the
    // single microphone-denied finding.
    model->applicationBecameActive();
    EXPECT_FALSE(model->microphoneAllowed());
    EXPECT_EQ(model->findings(), std::vector<PreflightFinding>{Preflight::microphoneDenied()});
}
