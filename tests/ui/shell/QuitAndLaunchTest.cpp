// The shell's decisions around a running take: the quit question on every way out, and the step
// after launching.

#include "fixtures/model/ModelRig.h"
#include "fixtures/model/SourceRecords.h"
#include "ui/shell/LaunchCheck.h"
#include "ui/shell/QuitConfirmation.h"

#include <gtest/gtest.h>

namespace tolvane {
namespace {

using test::ModelRig;

/** A recorder link whose stop fails for a reason of its own, passing everything else on. */
class FailingStop final : public RecorderLink {
public:
    explicit FailingStop(RecorderLink& inner) : inner_(inner) {}
    std::optional<RecorderState> running() override { return inner_.running(); }
    std::optional<RecorderState> read(const std::filesystem::path& file) override {
        return inner_.read(file);
    }
    RecorderState start(const SourceRef& source, const std::optional<std::vector<int>>& channels,
                        TakeFormat format, const std::optional<std::filesystem::path>& output) override {
        return inner_.start(source, channels, format, output);
    }
    RecorderStateStore::Claim claimEndOfTake(const std::string& path) override {
        return inner_.claimEndOfTake(path);
    }
    // stop ignores the timeout, counts the call and throws EPERM without reaching the wrapped
    // link, so the inner take keeps running and the error's text is what the quit dialog must
    // show.
    std::optional<RecorderState> stop(double) override {
        ++stops;
        throw std::system_error(EPERM, std::generic_category(), "cannot signal the recorder (pid 4242)");
    }
    int stops = 0;

private:
    RecorderLink& inner_;
};

// QuitRig makes a model over the rig's recorder, optionally with a take already running, and keeps
// every alert passed to the ask callback in `asked` and to the tell callback in `told`.
struct QuitRig {
    ModelRig rig;
    std::shared_ptr<AppModel> model;
    std::vector<Prompts::Alert> asked;
    std::vector<Prompts::Alert> told;

    explicit QuitRig(bool recording) {
        // The take is put on the recorder before make() and start(), so it already exists when the
        // model begins.
        if (recording)
            rig.recorder->setRunning(test::runningTake("usb", "DDJ-400"));
        model = rig.make();
        model->start();
    }

    // Every question gets the same button index `answer`. A given recorder replaces the rig's own,
    // as the failing-stop test needs. The result is confirm's verdict: true lets the application
    // quit, false keeps it open.
    bool quit(std::size_t answer, RecorderLink* recorder = nullptr) {
        return QuitConfirmation::confirm(
            model.get(), recorder ? *recorder : *rig.recorder,
            [&](const Prompts::Alert& alert) {
                asked.push_back(alert);
                return answer;
            },
            [&](const Prompts::Alert& alert) { told.push_back(alert); });
    }
};

TEST(QuitConfirmation, QuitsWithoutAskingWhenNoTakeRuns) {
    QuitRig quit(false);
    EXPECT_TRUE(quit.quit(QuitConfirmation::cancel));
    EXPECT_TRUE(quit.asked.empty());
    // With a null model and empty callbacks confirm still answers true, so no callback is called
    // when there is no model.
    EXPECT_TRUE(QuitConfirmation::confirm(nullptr, *quit.rig.recorder, {}, {}));
}

TEST(QuitConfirmation, AsksWithTheButtonsInTheirOrder) {
    QuitRig quit(true);
    quit.quit(QuitConfirmation::cancel);
    ASSERT_EQ(quit.asked.size(), 1u);
    EXPECT_EQ(quit.asked[0].message, "A take is recording");
    EXPECT_EQ(quit.asked[0].informative,
              "Stop and save it, or keep recording without the window. Open Tolvane again to stop it later.");
    EXPECT_EQ(quit.asked[0].buttons, (std::vector<std::string>{"Stop and Save", "Keep Recording", "Cancel"}));
}

TEST(QuitConfirmation, StopAndSaveStopsTheTakeWithTheLongWaitAndQuits) {
    QuitRig quit(true);
    EXPECT_TRUE(quit.quit(QuitConfirmation::stopAndSave));
    EXPECT_EQ(quit.rig.recorder->stops, 1);
    // The 15 is the timeout confirm passed to stop.
    EXPECT_EQ(quit.rig.recorder->lastTimeout, 15);
    EXPECT_FALSE(quit.rig.recorder->running());
    EXPECT_TRUE(quit.told.empty());
}

TEST(QuitConfirmation, ATakeStillBeingSavedFinishesByItselfAfterTheQuit) {
    QuitRig quit(true);
    // stillFinalizing makes the stop return while the take is still being saved; the quit goes
    // ahead and nothing is told.
    quit.rig.recorder->stillFinalizing = true;
    EXPECT_TRUE(quit.quit(QuitConfirmation::stopAndSave));
    EXPECT_TRUE(quit.told.empty());
}

TEST(QuitConfirmation, AStopThatFailsOtherwiseIsShownAndTheApplicationStays) {
    QuitRig quit(true);
    FailingStop failing(*quit.rig.recorder);
    EXPECT_FALSE(quit.quit(QuitConfirmation::stopAndSave, &failing));
    EXPECT_EQ(failing.stops, 1);
    ASSERT_EQ(quit.told.size(), 1u);
    // The exception's message reaches the informative text of the single alert told.
    EXPECT_NE(quit.told[0].informative.find("cannot signal the recorder (pid 4242)"), std::string::npos);
    EXPECT_TRUE(quit.rig.recorder->running());
}

TEST(QuitConfirmation, KeepRecordingQuitsAndLeavesTheTakeRunning) {
    QuitRig quit(true);
    EXPECT_TRUE(quit.quit(QuitConfirmation::keepRecording));
    EXPECT_EQ(quit.rig.recorder->stops, 0);
    EXPECT_TRUE(quit.rig.recorder->running());
}

TEST(QuitConfirmation, CancelAndEscapeStay) {
    // 7 is beyond the three buttons' indexes, like an answer from dismissing the alert; it is
    // treated like Cancel.
    for (const std::size_t answer : {std::size_t(QuitConfirmation::cancel), std::size_t(7)}) {
        QuitRig quit(true);
        EXPECT_FALSE(quit.quit(answer));
        EXPECT_EQ(quit.rig.recorder->stops, 0);
    }
}

TEST(LaunchCheck, OffersTheMoveOnlyWithoutARunningTake) {
    for (const bool recording : {false, true}) {
        QuitRig launch(recording);
        std::vector<bool> offers;
        // The callback gets whether a take runs and is called exactly once per run.
        LaunchCheck::run(launch.model.get(), [&](bool takeRunning) { offers.push_back(takeRunning); });
        EXPECT_EQ(offers, std::vector<bool>{recording});
    }
    std::vector<bool> offers;
    // Without a model the callback is still called once, with false.
    LaunchCheck::run(nullptr, [&](bool takeRunning) { offers.push_back(takeRunning); });
    EXPECT_EQ(offers, std::vector<bool>{false});
}

TEST(LaunchCheck, ListensOnlyOnceTheSetupIsDone) {
    for (const bool didSetup : {false, true}) {
        QuitRig launch(false);
        launch.model->setDidSetup(didSetup);
        LaunchCheck::run(launch.model.get(), {});
        // Draining the rig's executor runs what LaunchCheck queued, so listening() is read after
        // that work.
        launch.rig.executor.drain();
        EXPECT_EQ(launch.model->listening(), didSetup);
    }
}

} // namespace
} // namespace tolvane
