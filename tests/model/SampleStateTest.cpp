/*
 * Checks the sample model that AppModel::sampleModel builds from a ModelRig's services and
 * executor. It covers the sources, findings, meter levels and history the model shows at once, the
 * fact that it writes no preferences, and how its sample takes and playback look. interfaceInput
 * rebuilds the preflight input the sample presents, so the stored findings can be compared with a
 * direct Preflight::run.
 */
#include "model/AppModel.h"

#include "fixtures/model/ModelRig.h"
#include "recorder/Preflight.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace tolvane;
using namespace tolvane::test;

namespace {

// The rig's one executor is passed as both executors sampleModel takes; advanced and silent pass
// straight through.
std::shared_ptr<AppModel> sample(ModelRig& rig, bool advanced, bool silent) {
    return AppModel::sampleModel(rig.services(), rig.executor, rig.executor, advanced, silent);
}

// Mirrors the sample interface: present at 48000 Hz, 288,000 bytes a second, 412,000,000,000 bytes
// free, and the given peak, or none for a silent sample.
PreflightInput interfaceInput(std::optional<float> peak) {
    PreflightInput input;
    input.sourceName = "USB Audio Interface";
    input.sourcePresent = true;
    input.sampleRate = 48000;
    input.peakDB = peak;
    input.freeBytes = 412000000000;
    input.bytesPerSecond = 288000;
    return input;
}

} // namespace

TEST(SampleState, ASampleModelLooksLikeADeckBeforeASetAndStoresNothing) {
    ModelRig rig;
    rig.traceOn();
    const auto model = sample(rig, true, false);
    EXPECT_TRUE(model->isSample());
    EXPECT_TRUE(model->didSetup());
    EXPECT_TRUE(model->isAdvanced());
    EXPECT_EQ(rig.memoryPreferences().writes(), 0u) << "nothing reaches the preferences";

    ASSERT_EQ(model->sources().size(), 2u);
    EXPECT_EQ(model->selected(), SourceRef::device("sample-interface"));
    EXPECT_EQ(model->sourceName(), "USB Audio Interface");
    // The two sources may come in either order, so whichever one is not the interface is taken as
    // the DJ application.
    const auto& djApp = model->sources()[0].observation.ref == SourceRef::device("sample-interface")
                            ? model->sources()[1].observation
                            : model->sources()[0].observation;
    EXPECT_EQ(djApp.ref, SourceRef::app("com.algoriddim.djay-iphone-free"));
    EXPECT_EQ(djApp.name, "djay Pro");
    EXPECT_TRUE(djApp.isKnownDJApp);
    // The stored findings equal a fresh preflight at a -8 dB peak, and the trace shows they were
    // stored the usual way.
    EXPECT_EQ(model->findings(), Preflight::run(interfaceInput(-8.0f)));
    ASSERT_FALSE(rig.traceSink->lines.empty()) << "the findings are stored as any findings are";
    EXPECT_NE(rig.traceSink->lines.back().find(" source: USB Audio Interface"), std::string::npos);

    EXPECT_EQ(model->levels(), (MeterLevels{-8.2f, -9.6f, -6.4f, -7.1f, false}));
    const auto& history = model->history();
    // History holds 600 values with -60 as the floor, and the test recomputes the sample curve: a
    // decay that restarts every 14 entries, lowered by 16 and waved by a slow sine. Entry 126 is a
    // multiple of 14, so its decay term is the full 9 and entry 127 is lower; entry 471 carries an
    // extra 5 that entry 520 does not.
    ASSERT_EQ(history.size(), 600u);
    EXPECT_EQ(history[119], -60.0f);
    EXPECT_EQ(history[126], static_cast<float>(9.0 - 16 + 2 * std::sin(126.0 / 23)));
    EXPECT_EQ(history[471],
              static_cast<float>(9 * std::exp(-4.0 * (471 % 14) / 14) - 16 + 2 * std::sin(471.0 / 23)) + 5);
    EXPECT_EQ(history[520],
              static_cast<float>(9 * std::exp(-4.0 * (520 % 14) / 14) - 16 + 2 * std::sin(520.0 / 23)));
    EXPECT_GT(history[126], history[127]) << "a peak that decays";

    // Changing settings on a sample leaves both the preferences store and the saved takes folders
    // untouched.
    model->setConfirmStop(true);
    model->setTakesFolder("/media/dj/Gig");
    EXPECT_EQ(rig.memoryPreferences().writes(), 0u);
    EXPECT_TRUE(rig.takes->savedTakesFolders.empty());
}

TEST(SampleState, ASilentSampleHasNoLevelsAndNoPeakForThePreflight) {
    ModelRig rig;
    const auto model = sample(rig, false, true);
    EXPECT_FALSE(model->isAdvanced());
    EXPECT_EQ(model->levels(), MeterLevels{});
    EXPECT_EQ(model->history(), std::vector<float>(600, -60.0f));
    // A silent sample matches the preflight with no peak, so its second finding reports no signal.
    EXPECT_EQ(model->findings(), Preflight::run(interfaceInput(std::nullopt)));
    EXPECT_EQ(model->findings()[1].title, "No signal yet");
}

TEST(SampleState, TheSampleTakeLooksAsIfItPlaysPartWayThrough) {
    ModelRig rig;
    const auto model = sample(rig, false, false);
    // Shows one fixed take as if playing at 760.3 of 1954, with the playback and deck meters
    // reusing the live levels and history, and no player behind them.
    model->showSamplePlayback();
    ASSERT_EQ(model->takes().size(), 1u);
    const Take& take = model->takes().front();
    EXPECT_EQ(take.url, "/tmp/Tolvane 2026-09-19 21.04.caf");
    EXPECT_EQ(take.created, rig.executor.now());
    EXPECT_EQ(take.bytes, 562000000);
    EXPECT_EQ(model->playing(), take);
    EXPECT_EQ(model->deckState(), (DeckState{DeckState::Playing{760.3, 1954, false}}));
    EXPECT_EQ(model->playbackLevels(), model->levels());
    EXPECT_EQ(model->playbackHistory(), model->history());
    EXPECT_EQ(model->player(), nullptr);
    EXPECT_EQ(model->deckHistory(), model->history());
}

TEST(SampleState, SampleTakesComeWithTheirOverviewsAtOnce) {
    ModelRig rig;
    const std::filesystem::path folder = "/snapshots/takes";
    const Take older{folder / "older.caf", SystemTime{}, 10, 600, 48000, 2};
    const Take newer{folder / "newer.caf", SystemTime{} + std::chrono::hours(1), 10, 1200, 48000, 2};
    const Take unreadable{folder / "unreadable.wav", SystemTime{} + std::chrono::hours(2), 10, 30, 48000, 2};
    // The fake takes folder lists three takes, two of which have overviews; the third, a wav, has
    // none.
    rig.takes->folders[folder] = {older, newer, unreadable};
    rig.takes->overviews[older.url] = TakeOverview{{0.1f}, {}, 0};
    rig.takes->overviews[newer.url] = TakeOverview{{0.9f}, {0}, 12};
    const auto model = sample(rig, false, false);

    model->loadSampleTakes(folder, true);
    // Takes come out newest first by created time, only the two with overviews get one, and
    // nothing is left queued in the background. The newest take is the one playing, with its
    // length of 30.
    EXPECT_EQ(model->takes(), (std::vector<Take>{unreadable, newer, older}));
    EXPECT_EQ(model->overviews().size(), 2u);
    EXPECT_EQ(model->overviews().at(newer.url).clippedSamples, 12);
    EXPECT_EQ(rig.background->pending(), 0u) << "computed before returning";
    EXPECT_EQ(model->playing(), unreadable);
    EXPECT_EQ(model->playbackLength(), 30);
    EXPECT_EQ(model->playbackPosition(), 12);

    const auto empty = sample(rig, false, false);
    empty->loadSampleTakes("/snapshots/none", true);
    EXPECT_TRUE(empty->takes().empty());
    EXPECT_TRUE(empty->overviews().empty());
    EXPECT_EQ(empty->playing(), std::nullopt);
}
