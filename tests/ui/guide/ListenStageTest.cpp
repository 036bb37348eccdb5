/*
 * Checks the listen stage of the guide. ListenInputs::of reads the model, and ListenContent::of
 * turns those inputs into the heading, status, key and any warning shown while waiting for sound.
 * HeardStretch decides when to move on, returning true once sound has been heard without a break
 * for more than 1.5 s of monotonic time. ListenDetectionLoop keeps starting detections on the
 * executor while nothing is selected and no take records; DetectionLog records when each one
 * starts by observing the model's detecting field.
 */
#include "ui/guide/ListenStage.h"
#include "ui/guide/ListenDetectionLoop.h"

#include "fixtures/model/ModelRig.h"
#include "fixtures/model/SourceRecords.h"
#include "support/ManualExecutor.h"

#include <gtest/gtest.h>

namespace tolvane {
namespace {

// Fills the third and fourth fields, which the heard check reads; the louder of the two decides.
MeterLevels held(float left, float right) {
    return {-60, -60, left, right, false};
}

// Heard needs a selected source whose louder held channel is above -45 dB; exactly -45 is not
// heard. Detecting turns the key into an amber LISTENING, and a running take turns listening again
// off. A selected source keeps its NEXT key during a take.
TEST(ListenStage, HeardHeadingStatusAndKey) {
    const struct {
        const char* what;
        ListenInputs inputs;
        bool heard;
        const char* heading;
        const char* status;
        Tone statusTone;
        ListenKey key;
    } cases[] = {
        {"a held peak of exactly -45 dB is not heard",
         {true, false, false, true, held(-45, -60), "DJM"},
         false,
         "Press play on a track",
         "Found DJM. It is silent: play something.",
         Tone::grey,
         {"NEXT", Tone::lime, true, true}},
        {"the louder channel counts",
         {true, false, false, true, held(-60, -44.9f), "DJM"},
         true,
         "Got it",
         "Hearing DJM",
         Tone::lime,
         {"NEXT", Tone::lime, true, true}},
        {"nothing selected, not detecting",
         {false, false, false, true, held(-10, -10), "No source"},
         false,
         "Press play on a track",
         "Nothing heard yet.",
         Tone::grey,
         {"LISTEN AGAIN", Tone::grey, true, false}},
        {"nothing selected while detecting",
         {false, true, false, true, {}, "No source"},
         false,
         "Press play on a track",
         "Listening on every input and every music app\u2026",
         Tone::grey,
         {"LISTENING", Tone::amber, false, false}},
        {"a take records: listening again is off",
         {false, false, true, true, {}, "No source"},
         false,
         "Press play on a track",
         "Nothing heard yet.",
         Tone::grey,
         {"LISTEN AGAIN", Tone::grey, false, false}},
        {"a selected source still moves on during a take",
         {true, false, true, true, {}, "DJM"},
         false,
         "Press play on a track",
         "Found DJM. It is silent: play something.",
         Tone::grey,
         {"NEXT", Tone::lime, true, true}},
    };
    for (const auto& c : cases) {
        const auto content = ListenContent::of(c.inputs);
        EXPECT_EQ(content.heard, c.heard) << c.what;
        // The mark is active exactly when nothing is heard yet.
        EXPECT_EQ(content.markActive, !c.heard) << c.what;
        EXPECT_EQ(content.heading, c.heading) << c.what;
        EXPECT_EQ(content.status, c.status) << c.what;
        EXPECT_EQ(content.statusTone, c.statusTone) << c.what;
        EXPECT_EQ(content.key, c.key) << c.what;
        EXPECT_FALSE(content.warning) << c.what;
    }

    // With the fourth input false a warning appears; it names places where an input can get lost,
    // and the rest of the content is as in the allowed case.
    ListenInputs blocked{true, false, false, false, held(-20, -20), "DJM"};
    const auto content = ListenContent::of(blocked);
    ASSERT_TRUE(content.warning);
    // Nothing on Linux asks for a permission: the warning says where an input gets lost instead.
    for (const char* check : {"sound settings", "muted", "\"pactl list short sources\"", "sandbox"})
        EXPECT_NE(content.warning->find(check), std::string::npos) << check;
    EXPECT_EQ(content.warning->find("blocking"), std::string::npos);
    EXPECT_TRUE(content.heard) << "blocked inputs change nothing else";
}

TEST(ListenStage, ReadsItsInputsFromTheModel) {
    test::ModelRig rig;
    const auto model = rig.make();
    EXPECT_FALSE(ListenInputs::of(*model).selected);
    model->setSelected(SourceRef::device("usb"));
    model->setRecorder(test::runningTake("usb", "USB Interface"));
    model->setMicrophoneAllowed(false);
    model->setLevels(held(-20, -30));
    // Each field is copied from the model: the take set by setRecorder shows as recording, and
    // detecting is true only after setDetecting.
    const auto inputs = ListenInputs::of(*model);
    EXPECT_TRUE(inputs.selected);
    EXPECT_FALSE(inputs.detecting);
    EXPECT_TRUE(inputs.recording);
    EXPECT_FALSE(inputs.microphoneAllowed);
    EXPECT_EQ(inputs.levels, held(-20, -30));
    EXPECT_EQ(inputs.sourceName, model->sourceName());
    model->setDetecting(true);
    EXPECT_TRUE(ListenInputs::of(*model).detecting);
}

// In the first row, 10 s to 11.5 s is exactly 1.5 s, so only 11.6 moves on. In the second, the
// break at 1.45 restarts the count at 1.5, so 2.9 is only 1.4 s in and 3.1, at 1.6 s, moves on.
TEST(ListenStage, MovesOnAfterMoreThanOneAndAHalfSecondsHeardWithoutABreak) {
    const struct {
        const char* what;
        std::vector<std::pair<double, bool>> changes; ///< time, heard
        std::vector<bool> moves;
    } cases[] = {
        {"exactly 1.5 s is not enough",
         {{10, true}, {11, true}, {11.5, true}, {11.6, true}},
         {false, false, false, true}},
        {"one change not heard restarts the count",
         {{0, true}, {1.4, true}, {1.45, false}, {1.5, true}, {2.9, true}, {3.1, true}},
         {false, false, false, false, false, true}},
        {"once due, every further heard change moves on",
         {{0, true}, {2, true}, {2.1, true}},
         {false, true, true}},
    };
    for (const auto& c : cases) {
        ManualExecutor clock;
        HeardStretch stretch(clock);
        std::vector<bool> moves;
        for (const auto& [time, heard] : c.changes) {
            clock.advance(time - clock.monotonicSeconds());
            // A wall clock stepped back an hour on the way changes nothing.
            clock.setNow(clock.now() - std::chrono::hours(1));
            // Each call answers for that change alone, so once the stretch is due every further
            // heard change returns true.
            moves.push_back(stretch.levelsChanged(heard));
        }
        EXPECT_EQ(moves, c.moves) << c.what;
    }
}

/** The monotonic times at which detections started. */
struct DetectionLog {
    std::vector<double> starts;
    Subscription subscription;

    DetectionLog(test::ModelRig& rig, AppModel& model) {
        // The callback holds rig, model and this by reference, so all three must outlive the
        // subscription. It records a start only when detecting turns on.
        subscription = model.observe(AppModel::Field::detecting, [&rig, &model, this] {
            if (model.detecting())
                starts.push_back(rig.executor.monotonicSeconds());
        });
    }
};

TEST(ListenDetectionLoop, DetectsFourSecondsAfterEachDetectionEndsWhileNothingIsSelected) {
    test::ModelRig rig;
    const auto model = rig.make();
    model->setAccessDecided(true);
    DetectionLog log(rig, *model);
    {
        ListenDetectionLoop loop(model, rig.executor);
        EXPECT_TRUE(log.starts.empty()) << "the first check runs on the executor";
        rig.executor.advance(12);
        // Each detection listens 1.5 s; the next starts 4 s after it ended.
        EXPECT_EQ(log.starts, (std::vector<double>{0, 5.5, 11}));

        rig.executor.advance(1.5);
        // The source is selected at 13.5 s; the next start would have come at 16.5 s, and none
        // comes in the following 20 s.
        model->setSelected(SourceRef::device("usb"));
        rig.executor.advance(20);
        EXPECT_EQ(log.starts.size(), 3u) << "a selected source stops new detections";

        model->setSelected(std::nullopt);
        // Clearing the selection while a take records still keeps the loop from starting.
        model->setRecorder(test::runningTake("usb", "USB"));
        rig.executor.advance(20);
        EXPECT_EQ(log.starts.size(), 3u) << "no detection while a take records";

        model->setRecorder(std::nullopt);
        // A fourth detection starts within 4 s of the take ending, so the loop kept checking
        // through the blocked spell.
        rig.executor.advance(4);
        EXPECT_EQ(log.starts.size(), 4u) << "the loop kept waking and starts again";
    }
    // The loop ended with its scope, so its pending checks start nothing.
    rig.executor.advance(30);
    EXPECT_EQ(log.starts.size(), 4u) << "a loop that is gone starts nothing";
}

TEST(ListenDetectionLoop, ADetectionAlreadyRunningIsWaitedForNotJoined) {
    test::ModelRig rig;
    const auto model = rig.make();
    model->setAccessDecided(true);
    DetectionLog log(rig, *model);
    // This detection starts at 0 before the loop exists, so the loop's own check at 0 finds it
    // running.
    model->detectSources(true);
    ListenDetectionLoop loop(model, rig.executor);
    rig.executor.advance(3.9);
    EXPECT_EQ(log.starts, (std::vector<double>{0})) << "the check at 0 found a detection running";
    rig.executor.advance(0.2);
    // The loop's next start lands at 4 s, not at the 5.5 s that timing from the end of that
    // detection would give.
    EXPECT_EQ(log.starts, (std::vector<double>{0, 4}));
}

} // namespace
} // namespace tolvane
