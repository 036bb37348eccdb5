/*
 * Tests how AppModel acts on tolvane links handed over by a start. Each case builds its own
 * ModelRig and a model that could record (readyModel), sends a link through handleLink with a
 * LinkAnswer, and checks the answer the start heard, the window's error message, the trace and
 * what the model began. Links are gated by the allowsURLControl preference, the scheme is matched
 * in any letter case, and the host is matched exactly against the known verbs. Most answers come
 * at once, which answerTo requires. A Record that must wait for a detection is answered later,
 * once, or is dropped uncalled if the model goes away first.
 */
#include "model/AppModel.h"
#include "model/TraceMessages.h"

#include "fixtures/model/ModelJobs.h"
#include "fixtures/model/ModelRig.h"
#include "fixtures/model/SourceRecords.h"

#include <gtest/gtest.h>

using namespace tolvane;
using namespace tolvane::test;

namespace {

using Field = AppModel::Field;

/** A model that could record from a connected interface, with links allowed or not. */
std::shared_ptr<AppModel> readyModel(ModelRig& rig, bool allowed) {
    // The device and the preference are arranged on the rig before rig.make() builds the model
    // from it.
    arrangeDevice(rig, inputDevice("usb", "USB Interface"));
    rig.preferences->set("allowsURLControl", allowed);
    auto model = rig.make();
    // Marks microphone access as decided, so Record here does not wait on the microphone question;
    // the listening test undoes this to make it wait.
    model->setAccessDecided(true);
    model->setSources({detected(SourceRef::device("usb"), "USB Interface", -8.0f)});
    // Selecting the detected source gives Record something to record from; the refusal cases clear
    // the selection or the device to take it away.
    model->setSelected(SourceRef::device("usb"));
    return model;
}

/** What the start that handed a link over hears: each answer, in order. */
struct Heard {
    // One entry per call of the answer: std::nullopt means the link was carried out, a string is
    // the refusal text.
    std::vector<std::optional<std::string>> answers;

    AppModel::LinkAnswer answer() {
        // The lambda captures this, so a Heard has to outlive every call of the answer it made;
        // answerTo depends on the answer arriving before it returns.
        return [this](std::optional<std::string> refusal) { answers.push_back(std::move(refusal)); };
    }
};

/** Acts on a link that is answered at once, and gives that answer. */
std::optional<std::string> answerTo(AppModel& model, const std::string& link) {
    Heard heard;
    model.handleLink(link, heard.answer());
    // An answer that is deferred, or given twice, fails here rather than slipping through.
    EXPECT_EQ(heard.answers.size(), 1u) << link << ": answered at once, and once";
    // With no answer at all, a placeholder text is returned so that the caller's comparison fails
    // visibly instead of reading an empty vector.
    return heard.answers.empty() ? "(no answer)" : heard.answers.front();
}

} // namespace

TEST(Links, WhileNotAllowedEveryLinkIsRefusedNamingWhatItAskedFor) {
    const std::pair<std::string, std::string> cases[] = {
        {"tolvane://record", "record"}, {"tolvane://stop-playback?now", "stop-playback"},
        {"tolvane://dance", "dance"},   {"tolvane://Re%63ord", "Re%63ord"},
        {"tolvane:record", "act"},      {"tolvane://", "act"},
        {"not a link", "act"},          {"http://record", "act"},
        {"tolvanex://record", "act"},
    };
    // Every case gets a fresh rig and model, so neither traces nor a started take carry over
    // between links.
    for (const auto& [link, asked] : cases) {
        ModelRig rig;
        rig.traceOn();
        const auto model = readyModel(rig, false);
        model->setShowsTakes(true);
        const auto refusal = answerTo(*model, link);
        // The window's message and the start's refusal share their text; only the refusal adds the
        // quoted name of the setting.
        EXPECT_EQ(model->errorMessage(), "A link asked Tolvane to " + asked +
                                             ". Links are ignored until you allow them in Settings.");
        EXPECT_EQ(refusal, "A link asked Tolvane to " + asked +
                               ". Links are ignored until you allow them in Settings (\"Let links control "
                               "recording\").");
        // A refused link is still traced first, as the plain link with allowed false.
        EXPECT_EQ(traced(rig).front(), "link: " + link + ", allowed false");
        EXPECT_FALSE(model->starting()) << link;
        // A refused link leaves the page as it was: the takes page stays shown.
        EXPECT_TRUE(model->showsTakes()) << link;
    }
}

// With links allowed, the host picks the action. arrange sets up the state before the link, and
// done checks its effect. Toggle starts when idle and asks for a stop while recording. Stop with
// no take does nothing. Deck and takes switch the page. Advanced and simple switch the layout.
TEST(Links, WhenAllowedTheHostNamesTheAction) {
    struct Case {
        std::string link;
        std::function<void(AppModel&)> arrange;
        std::function<bool(AppModel&, ModelRig&)> done;
    };
    // A running take in the recorder makes toggle and stop ask for a stop, which shows as one
    // pending background job.
    const auto recording = [](AppModel& model) { model.setRecorder(runningTake("usb", "USB Interface")); };
    const auto nothing = [](AppModel&) {};
    const auto stopAsked = [](AppModel&, ModelRig& rig) { return rig.background->pending() == 1; };
    // A stop with no take queues no job, starts nothing, and keeps the takes page shown and the
    // simple layout.
    const auto untouched = [](AppModel& model, ModelRig& rig) {
        return rig.background->pending() == 0 && !model.starting() && model.showsTakes() &&
               !model.isAdvanced();
    };
    const Case cases[] = {
        {"tolvane://record", nothing, [](AppModel& model, ModelRig&) { return model.starting(); }},
        {"tolvane://toggle", nothing, [](AppModel& model, ModelRig&) { return model.starting(); }},
        {"tolvane://toggle", recording, stopAsked},
        {"tolvane://stop", recording, stopAsked},
        {"tolvane://stop", nothing, untouched},
        {"tolvane://deck", nothing, [](AppModel& model, ModelRig&) { return !model.showsTakes(); }},
        {"tolvane://takes", [](AppModel& model) { model.setShowsTakes(false); },
         [](AppModel& model, ModelRig&) { return model.showsTakes(); }},
        {"tolvane://advanced", nothing,
         [](AppModel& model, ModelRig& rig) {
             // Switching layout also leaves the takes page and stores isAdvanced once.
             return model.isAdvanced() && !model.showsTakes() &&
                    rig.memoryPreferences().writes("isAdvanced") == 1;
         }},
        {"tolvane://simple", [](AppModel& model) { model.setIsAdvanced(true); },
         [](AppModel& model, ModelRig& rig) {
             // Two writes: one from the arrange step's setIsAdvanced(true) and one from the link.
             return !model.isAdvanced() && !model.showsTakes() &&
                    rig.memoryPreferences().writes("isAdvanced") == 2;
         }},
        {"tolvane://record?q=%E2%82%AC", nothing,
         [](AppModel& model, ModelRig&) { return model.starting(); }},
    };
    for (const auto& c : cases) {
        ModelRig rig;
        rig.traceOn();
        const auto model = readyModel(rig, true);
        model->setShowsTakes(true);
        c.arrange(*model);
        // Every link carried out is answered at once with no refusal, including the record link
        // whose query holds escapes.
        EXPECT_EQ(answerTo(*model, c.link), std::nullopt) << c.link;
        EXPECT_TRUE(c.done(*model, rig)) << c.link;
        EXPECT_EQ(model->errorMessage(), std::nullopt) << c.link;
        // Traced as every link is, its query's values masked.
        EXPECT_EQ(traced(rig).front(), TraceMessages::link(c.link, true));
    }
}

// The scheme is compared in any letter case but must be exactly tolvane; near misses and links
// without a scheme do nothing. No answer is passed ({}), and a foreign link still leaves the
// window silent.
TEST(Links, OnlyOurSchemeActsInAnyLetterCase) {
    const std::pair<std::string, bool> cases[] = {
        {"tolvane://record", true},    {"TOLVANE://record", true},   {"Tolvane://record", true},
        {"http://record", false},      {"tolvanex://record", false}, {"tolvan://record", false},
        {"x-tolvane://record", false}, {"//record", false},          {"record", false},
    };
    for (const auto& [link, acts] : cases) {
        ModelRig rig;
        rig.traceOn();
        const auto model = readyModel(rig, true);
        model->handleLink(link, {});
        EXPECT_EQ(model->starting(), acts) << link;
        EXPECT_EQ(model->errorMessage(), std::nullopt) << link;
        // Every link is traced, whatever its scheme, with the link written as it came.
        EXPECT_EQ(traced(rig).front(), "link: " + link + ", allowed true");
    }
}

// Here the layout is already advanced and the deck already shown, so neither link changes a field
// and no observer runs. The isAdvanced preference is written again all the same: two writes, one
// from the setIsAdvanced(true) in this test and one from the link.
TEST(Links, ALayoutThatIsAlreadyShownTellsNoObserverButIsStoredAgain) {
    ModelRig rig;
    const auto model = readyModel(rig, true);
    model->setIsAdvanced(true);
    int told = 0;
    const auto layout = model->observe(Field::isAdvanced, [&] { ++told; });
    const auto page = model->observe(Field::showsTakes, [&] { ++told; });
    model->handleLink("tolvane://advanced", {});
    model->handleLink("tolvane://deck", {});
    EXPECT_EQ(told, 0);
    EXPECT_EQ(rig.memoryPreferences().writes("isAdvanced"), 2u);
}

// Record is accepted while a take is already starting or recording, and stop or toggle are
// accepted while a take ends. Record is refused while the last take still ends, with no source,
// with a source that is not connected, or when a check refuses; each refusal starts with
// notStarted.
TEST(Links, ARecordThatStartsNoTakeTellsWhyAndOneUnderWayHolds) {
    const std::string notStarted = "Tolvane did not start a take: ";
    struct Case {
        const char* what;
        std::string link;
        std::function<void(AppModel&, ModelRig&)> arrange;
        std::optional<std::string> refusal;
    };
    const auto nothing = [](AppModel&, ModelRig&) {};
    const auto recording = [](AppModel& model, ModelRig&) {
        model.setRecorder(runningTake("usb", "USB Interface"));
    };
    // A stop link sent to a running take leaves it ending, which is the state the next link meets.
    const auto ending = [](AppModel& model, ModelRig&) {
        model.setRecorder(runningTake("usb", "USB Interface"));
        EXPECT_EQ(answerTo(model, "tolvane://stop"), std::nullopt);
    };
    const Case cases[] = {
        {"starts", "tolvane://record", nothing, std::nullopt},
        {"already starting", "tolvane://record", [](AppModel& model, ModelRig&) { model.record(); },
         std::nullopt},
        {"already recording", "tolvane://record", recording, std::nullopt},
        {"toggle stops", "tolvane://toggle", recording, std::nullopt},
        {"stop while ending", "tolvane://stop", ending, std::nullopt},
        {"toggle while ending stops again", "tolvane://toggle", ending, std::nullopt},
        {"the last take is still ending", "tolvane://record", ending,
         notStarted + "the last take is still ending. Try again once it is saved."},
        {"nothing to record from", "tolvane://toggle",
         [](AppModel& model, ModelRig&) { model.setSelected(std::nullopt); },
         notStarted + "There is nothing to record from yet. Choose a source, or press SETUP at the top of "
                      "the window."},
        {"source not connected", "tolvane://record",
         [](AppModel& model, ModelRig& rig) {
             // With the device gone, the source stays listed and selected, but Record finds it not
             // connected.
             rig.audio->devices.clear();
             model.setSources({detected(SourceRef::device("usb"), "USB Interface", -8.0f)});
         },
         notStarted + "USB Interface is not connected. Check the cable, or pick another source."},
        {"a check refuses", "tolvane://record",
         [](AppModel& model, ModelRig& rig) {
             // The takes folder is placed on a drive the rig reports as unplugged, so the check
             // before a take refuses and names the drive.
             rig.volumes->unpluggedDrives["/media/dj/Gig"] = "Gig";
             model.setTakesFolder("/media/dj/Gig/Tolvane");
         },
         notStarted +
             "Gig is not connected. The takes folder is on Gig. Connect it, or choose another folder "
             "in Settings."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ModelRig rig;
        const auto model = readyModel(rig, true);
        c.arrange(*model, rig);
        const auto refusal = answerTo(*model, c.link);
        EXPECT_EQ(refusal, c.refusal);
        // starting() is checked only after a refusal, because the accepted cases end in different
        // states: starting, recording or stopping.
        if (refusal) {
            EXPECT_FALSE(model->starting());
        }
    }
}

// A link that names no known verb, or cannot be read, is refused to its start with the reason
// followed by the full list of links, while the window stays silent and nothing changes. The host
// is matched in exact letter case, unlike the scheme, and percent escapes in it are not decoded.
TEST(Links, ALinkThatNamesNoVerbDoesNothingAndItsStartHearsWhichLinksThereAre) {
    const std::string links =
        "Its links are tolvane://record, tolvane://stop, tolvane://toggle, tolvane://play, "
        "tolvane://stop-playback, tolvane://takes, tolvane://deck, tolvane://simple, tolvane://advanced and "
        "tolvane://guide.";
    // Control characters and bytes beyond ASCII that are not written as %XX make the link
    // unreadable; the quoted link shows control characters as escapes.
    const std::string unreadable =
        " as a link: write spaces, control characters and characters beyond ASCII as %XX. ";
    const std::pair<std::string, std::string> cases[] = {
        {"tolvane://bogus", "Tolvane has no link \"tolvane://bogus\". "},
        {"tolvane://Record", "Tolvane has no link \"tolvane://Record\". "},
        {"tolvane://rec%6Frd", "Tolvane has no link \"tolvane://rec%6Frd\". "},
        {"tolvane:record", "Tolvane has no link \"tolvane:record\". "},
        {"tolvane://", "Tolvane has no link \"tolvane://\". "},
        {"http://record", "Tolvane has no link \"http://record\". "},
        // Written so that the terminal shows what came, and nothing in it drives the terminal.
        {"tolvane://record\r", "Tolvane cannot read \"tolvane://record\\r\"" + unreadable},
        {"tolvane://rec\x1b[2Jord", "Tolvane cannot read \"tolvane://rec\\x1b[2Jord\"" + unreadable},
        {"tolvane://record\xff", "Tolvane cannot read \"tolvane://record\xef\xbf\xbd\"" + unreadable},
        {"tolvane://record?q=\xe2\x82\xac",
         "Tolvane cannot read \"tolvane://record?q=\xe2\x82\xac\"" + unreadable},
    };
    for (const auto& [link, refusal] : cases) {
        SCOPED_TRACE(link);
        ModelRig rig;
        const auto model = readyModel(rig, true);
        model->setShowsTakes(true);
        // The refusal is the case's reason, which ends with a space, followed by the list of
        // links.
        EXPECT_EQ(answerTo(*model, link), refusal + links);
        EXPECT_EQ(model->errorMessage(), std::nullopt) << "the window says nothing";
        EXPECT_FALSE(model->starting());
        EXPECT_EQ(rig.background->pending(), 0u);
        EXPECT_TRUE(model->showsTakes());
        EXPECT_FALSE(model->isAdvanced());
    }
}

// While a take is starting, toggle and stop are refused until pollRecorder has seen the take
// running; after that, they queue the stop.
TEST(Links, AToggleOrStopWhileATakeStartsIsRefusedUntilAPollHasSeenTheTake) {
    const std::string stillStarting =
        "Tolvane did not stop the take: it is still starting. Try again once it records.";
    const struct {
        const char* link;
        bool pollSawTheTake;
        std::optional<std::string> refusal;
    } cases[] = {
        {"tolvane://toggle", false, stillStarting},
        {"tolvane://stop", false, stillStarting},
        {"tolvane://toggle", true, std::nullopt},
        {"tolvane://stop", true, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.link) + (c.pollSawTheTake ? ", seen by a poll" : ""));
        ModelRig rig;
        const auto model = readyModel(rig, true);
        model->record();
        ASSERT_TRUE(model->starting());
        if (c.pollSawTheTake) {
            // The recorder fake reports the take as running, and the poll lets the model see it.
            rig.recorder->setRunning(runningTake("usb", "USB Interface"));
            model->pollRecorder();
        }
        EXPECT_EQ(answerTo(*model, c.link), c.refusal);
        // One pending job is the start; a second is the stop, queued only once the take has been
        // seen.
        EXPECT_EQ(rig.background->pending(), c.pollSawTheTake ? 2u : 1u) << "the start, and a stop once seen";
        EXPECT_EQ(model->errorMessage(), std::nullopt) << "Record refuses silently while a take starts";
    }
}

// With no source selected while a detection runs, a Record link waits. It is answered once when
// the detection ends: accepted when the source is found, refused when nothing is found, when a
// check refuses, or when listening ended too late. A later detection does not answer again.
TEST(Links, ARecordThatWaitsForListeningIsAnsweredOnceWhenTheDetectionEnds) {
    const std::string notStarted = "Tolvane did not start a take: ";
    struct Case {
        const char* what;
        std::function<void(AppModel&, ModelRig&)> arrange;
        std::function<void(AppModel&, ModelRig&)> listen;
        std::optional<std::string> refusal;
        std::optional<std::string> message;
    };
    // detecting starts a detection; detectionEnds moves the executor's clock by one full listening
    // pass, so the detection finishes.
    const auto detecting = [](AppModel& model, ModelRig&) { model.detectSources(true); };
    const auto detectionEnds = [](AppModel&, ModelRig& rig) { rig.executor.advance(ListeningPass::seconds); };
    // The question about the microphone comes first; the detection follows its answer.
    const auto answeredAfter = [](double seconds) {
        return [seconds](AppModel&, ModelRig& rig) {
            // The cases show that an alert answered after 2 seconds still serves the link, while
            // one answered after 11 seconds is too late.
            rig.executor.advance(seconds);
            ASSERT_TRUE(rig.prompts->answerAlert({}));
            rig.microphone->decide(true);
            rig.executor.drain();
            rig.executor.advance(ListeningPass::seconds);
        };
    };
    // Access counts as undecided again and the microphone reports not determined, so listening
    // first asks the question.
    const auto undecided = [](AppModel& model, ModelRig& rig) {
        model.setAccessDecided(false);
        rig.microphone->current = MicrophoneAuthority::Status::notDetermined;
    };
    const Case cases[] = {
        {"listening finds the source and the take starts", detecting, detectionEnds, std::nullopt,
         std::nullopt},
        {"listening finds nothing",
         [](AppModel& model, ModelRig& rig) {
             rig.audio->devices.clear();
             model.detectSources(true);
         },
         detectionEnds, notStarted + AppModel::nothingToRecord, std::nullopt},
        {"a check refuses",
         [](AppModel& model, ModelRig& rig) {
             rig.volumes->unpluggedDrives["/media/dj/Gig"] = "Gig";
             model.setTakesFolder("/media/dj/Gig/Tolvane");
             model.detectSources(true);
         },
         detectionEnds,
         notStarted + "Gig is not connected. The takes folder is on Gig. Connect it, or choose another "
                      "folder in Settings.",
         "Gig is not connected. The takes folder is on Gig. Connect it, or choose another folder in "
         "Settings."},
        {"the microphone question is answered soon", undecided, answeredAfter(2), std::nullopt, std::nullopt},
        {"the microphone question is answered too late", undecided, answeredAfter(11),
         notStarted + "listening ended too late for this link. Send it again.", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ModelRig rig;
        const auto model = readyModel(rig, true);
        // Clearing the selection makes the record link wait for a detection to find its source.
        model->setSelected(std::nullopt);
        c.arrange(*model, rig);
        Heard heard;
        model->handleLink("tolvane://record", heard.answer());
        // Draining only runs work that is already due; the answer must still be held.
        rig.executor.drain();
        EXPECT_TRUE(heard.answers.empty()) << "not before the detection ends";
        c.listen(*model, rig);
        EXPECT_EQ(heard.answers, std::vector<std::optional<std::string>>{c.refusal});
        EXPECT_EQ(model->starting(), !c.refusal);
        // Only a refusing check puts a message in the window; the other refusals only answer the
        // start.
        EXPECT_EQ(model->errorMessage(), c.message);
        // A second detection after the answer checks that the stored answer is gone and is not
        // called twice.
        model->detectSources(true);
        rig.executor.advance(ListeningPass::seconds);
        EXPECT_EQ(heard.answers.size(), 1u) << "answered once";
    }
}

// When the model is destroyed while a Record link waits for a detection, the stored answer is
// destroyed with it and never called.
TEST(Links, AnAnswerStillWaitingWhenTheModelEndsGoesWithItUncalled) {
    ModelRig rig;
    auto model = readyModel(rig, true);
    model->setSelected(std::nullopt);
    model->detectSources(true);
    // What the answer holds, as the shell's holds the start's connection.
    auto start = std::make_shared<int>(0);
    const std::weak_ptr<int> held = start;
    bool called = false;
    // The lambda holds its own copy of start, so the pointer lives as long as the model keeps the
    // answer.
    model->handleLink("tolvane://record", [start, &called](std::optional<std::string>) { called = true; });
    // After this, the answer's copy is the only owner left, which makes held show whether the
    // answer still exists.
    start.reset();
    ASSERT_FALSE(held.expired()) << "kept while it waits";
    model.reset();
    // Advancing past the listening pass checks that no work left behind calls the answer after the
    // model is gone.
    rig.executor.advance(ListeningPass::seconds);
    EXPECT_TRUE(held.expired());
    EXPECT_FALSE(called);
}

// Play acts on the newest take. It is refused with no take, during a take, or when the file cannot
// be opened. Sent again, it pauses the playback it started.
TEST(Links, PlayHoldsOnlyWhileTheNewestTakePlaysOrPauses) {
    const std::string notPlayed = "Tolvane did not play a take: ";
    struct Case {
        const char* what;
        std::function<void(AppModel&, ModelRig&)> arrange;
        std::optional<std::string> refusal;
        bool paused;
    };
    const auto playable = [](AppModel& model, ModelRig& rig) {
        // Registering the newest take's file with the players fake lets it open; without this step
        // the file cannot be played.
        rig.players->files[model.takes().front().url] = {};
    };
    const Case cases[] = {
        {"no take", [](AppModel& model, ModelRig&) { model.setTakes({}); },
         notPlayed + "there is no take yet.", false},
        {"during a take",
         [&](AppModel& model, ModelRig& rig) {
             playable(model, rig);
             model.setRecorder(runningTake("usb", "USB Interface"));
         },
         notPlayed + "Stop the take first. Playback during a take could end up in the recording.", false},
        {"the file cannot be opened", [](AppModel&, ModelRig&) {},
         notPlayed + "Tolvane cannot play mix-new.caf. Show it in the file manager and open it in another "
                     "player: the file may still be fine.",
         false},
        {"it plays", playable, std::nullopt, false},
        {"sent again, it pauses",
         [&](AppModel& model, ModelRig& rig) {
             playable(model, rig);
             // A first play link starts the playback, so the link under test meets a take that is
             // already playing and pauses it.
             model.handleLink("tolvane://play", {});
         },
         std::nullopt, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ModelRig rig;
        const auto model = readyModel(rig, true);
        const auto now = rig.executor.now();
        model->setTakes({Take{"/takes/mix-new.caf", now, 1000, 60, 48000, 2},
                         Take{"/takes/mix-old.caf", now - std::chrono::hours(1), 1000, 60, 48000, 2}});
        c.arrange(*model, rig);
        EXPECT_EQ(answerTo(*model, "tolvane://play"), c.refusal);
        // Playback exists whenever play was accepted; it is paused only in the case where play was
        // sent twice.
        EXPECT_EQ(model->playing().has_value(), !c.refusal);
        EXPECT_EQ(model->playbackPaused(), c.paused);
    }
}
