/*
 * Tests the model's pre-take meter against a fake capture factory whose peaks the test sets tick
 * by tick. It covers how holders open and close the meter, failure to open, and reopening after
 * detection finds a lost device. It also covers level fall, held peaks, the clip lamp, history,
 * the preflight's three-second windows, channel-pair choice and the demonstration beat. MeterRig
 * arranges and selects a USB device, and hear() writes the newest capture's peaks and advances one
 * tick of 1/30 s. A test must call retainMeter before hear(), since until then no capture exists.
 */
#include "model/AppModel.h"

#include "fixtures/model/ModelRig.h"
#include "fixtures/model/SimulatedAudioRig.h"
#include "fixtures/model/SourceRecords.h"
#include "support/Decibels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

using namespace tolvane;
using namespace tolvane::test;

namespace {

constexpr double tick = 1.0 / 30;
// Level fall per tick: 26 dB a second over 30 ticks, 26 / 30 ≈ 0.8667 dB.
constexpr float fall = 0.8666667f;

// A fake input device whose channel count the channel-pair tests vary.
AudioDevice interface(std::int64_t channels = 2) {
    return inputDevice("usb", "USB Interface", "usb", "line", channels);
}

/** A model holding the meter open on a fake interface whose peaks the test sets tick by tick. */
struct MeterRig {
    // Arranges and selects the device but opens nothing; each test calls retainMeter itself.
    explicit MeterRig(std::int64_t channels = 2) {
        arrangeDevice(rig, interface(channels));
        model = rig.make();
        model->setSelected(SourceRef::device("usb"));
    }

    // The newest capture, so after a reopen hear() writes to the fresh one; at least one capture
    // must have been opened.
    FakeCaptureFactory::Record& capture() { return *rig.captures->opened.back(); }

    /** One tick that hears these linear peaks. */
    void hear(float left, float right) {
        // Peaks are linear amplitudes that the model turns into decibels, so 0.5 reads about -6.02
        // dB.
        capture().peaks = {left, right};
        rig.executor.advance(tick);
    }
    void hear(float both) { hear(both, both); }
    // Zero peaks read as the -60 dB floor.
    void silence(int ticks) {
        for (int i = 0; i < ticks; ++i)
            hear(0);
    }

    // Declared before model, so model is destroyed first and rig outlives it.
    ModelRig rig;
    std::shared_ptr<AppModel> model;
};

/** The quietest linear peak that reads as at least -0.1 dB: the clip lamp's exact edge. */
float clipEdge() {
    float peak = 1.0f;
    // Steps down from 1.0 one representable float at a time while the next lower float still reads
    // at least -0.1 dB. The result reads -0.1 dB or above, and its lower neighbour does not.
    while (decibels(std::nextafter(peak, 0.0f)) >= -0.1f)
        peak = std::nextafter(peak, 0.0f);
    return peak;
}

} // namespace

// Two holders share one capture. The first release keeps it; the second stops and releases it and
// resets levels, and history to historyLength entries of -60. A surplus release leaves the count
// at zero, so the next retain opens again.
TEST(PreTakeMeter, OpensForTheFirstHolderAndClosesAfterTheLast) {
    MeterRig meter;
    auto& model = *meter.model;
    model.retainMeter();
    model.retainMeter();
    EXPECT_EQ(model.meterUsers(), 2);
    ASSERT_EQ(meter.rig.captures->opened.size(), 1u);
    EXPECT_TRUE(meter.capture().started);
    // No first channel is set for this device, so the capture opens without a channel list.
    EXPECT_EQ(meter.capture().channels, std::nullopt);
    EXPECT_TRUE(model.meterTimer().scheduled());
    meter.hear(0.5f);
    EXPECT_GT(model.levels().left, -60);

    model.releaseMeter();
    EXPECT_TRUE(model.meter());
    model.releaseMeter();
    EXPECT_EQ(model.meter(), nullptr);
    EXPECT_TRUE(meter.capture().stopped);
    EXPECT_TRUE(meter.capture().released);
    EXPECT_FALSE(model.meterTimer().scheduled());
    EXPECT_EQ(model.levels(), MeterLevels{});
    EXPECT_EQ(model.history(), std::vector<float>(AppModel::historyLength, -60.0f));

    model.releaseMeter();
    EXPECT_EQ(model.meterUsers(), 0) << "never below 0";
    model.retainMeter();
    EXPECT_EQ(meter.rig.captures->opened.size(), 2u) << "one release too many does not keep it closed";
}

// With no source selected, retain opens nothing and reports no error. In sample mode the retain is
// not even counted.
TEST(PreTakeMeter, StaysClosedWithoutASourceOrInSampleMode) {
    MeterRig meter;
    meter.model->setSelected(std::nullopt);
    meter.model->retainMeter();
    EXPECT_EQ(meter.model->meter(), nullptr);
    EXPECT_FALSE(meter.model->meterTimer().scheduled());
    EXPECT_EQ(meter.model->errorMessage(), std::nullopt);

    MeterRig sample;
    sample.model->setIsSample(true);
    sample.model->retainMeter();
    EXPECT_EQ(sample.model->meterUsers(), 0);
    EXPECT_TRUE(sample.rig.captures->opened.empty());
}

// Whether open or start fails, the model names the source in its message and traces the underlying
// error. It releases every capture it opened and keeps its tick scheduled; ten seconds of ticks
// then read nothing and add no timers.
TEST(PreTakeMeter, ASourceThatCannotBeOpenedIsReportedAndItsTicksDoNothing) {
    for (const bool failsToStart : {false, true}) {
        SCOPED_TRACE(failsToStart ? "start fails" : "open fails");
        MeterRig meter;
        meter.rig.traceOn();
        auto& source = meter.rig.captures->sources["usb"];
        (failsToStart ? source.startError : source.openError) = "device not connected: usb";
        meter.model->retainMeter();

        EXPECT_EQ(meter.model->meter(), nullptr);
        EXPECT_EQ(meter.model->errorMessage(),
                  "Tolvane cannot listen to USB Interface. Reconnect it, or pick another source.");
        ASSERT_FALSE(meter.rig.traceSink->lines.empty());
        EXPECT_NE(meter.rig.traceSink->lines[0].find(" meter: device not connected: usb\n"),
                  std::string::npos)
            << meter.rig.traceSink->lines[0];
        for (const auto& capture : meter.rig.captures->opened)
            EXPECT_TRUE(capture->released);
        EXPECT_TRUE(meter.model->meterTimer().scheduled());
        meter.rig.executor.advance(10);
        EXPECT_EQ(meter.model->levels(), MeterLevels{});
        // timers() counts pending timers, and only the meter tick remains.
        EXPECT_EQ(meter.rig.executor.timers(), 1u) << "only the tick, which found nothing to read";
    }
}

// The meter reopens only when the device is listed again and either its capture lost it or it was
// missing when the meter opened. A device that is still unplugged, or a change elsewhere, leaves
// the first capture and its levels as they are.
TEST(PreTakeMeter, ListensAgainAfterADetectionFindsItsLostOrMissingDeviceBack) {
    struct Case {
        const char* what;
        bool openedAtFirst; ///< the device was there when the meter opened
        bool lost;          ///< the meter's capture found its device gone since
        bool listed;        ///< the device is listed again when the detection runs
        bool takeRuns;
        bool reopened;
    };
    const Case cases[] = {
        {"plugged back in", true, true, true, false, true},
        {"plugged back in during a take", true, true, true, true, true},
        {"still unplugged", true, true, false, false, false},
        {"missing when the meter opened, then plugged in", false, false, true, false, true},
        {"another device came or went", true, false, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MeterRig meter;
        auto& rig = meter.rig;
        meter.model->setAccessDecided(true);
        // A take recording from the same device, made known to the model by pollRecorder, must not
        // stop the reopening.
        if (c.takeRuns) {
            rig.recorder->start(SourceRef::device("usb"), std::nullopt, TakeFormat::caf, std::nullopt);
            meter.model->pollRecorder();
        }
        auto& source = rig.captures->sources["usb"];
        // Saved so the device list can be restored right after retain.
        const auto devices = rig.audio->devices;
        if (!c.openedAtFirst) {
            rig.audio->devices.clear();
            source.openError = "device not connected: usb";
        }
        meter.model->retainMeter();
        // Restoring the device and clearing the open error here means only the detection can bring
        // the meter back.
        rig.audio->devices = devices;
        source.openError.reset();
        // first is null when opening failed, so the missing-device case has no capture to mark.
        const auto first = rig.captures->opened.empty() ? nullptr : rig.captures->opened.back();
        if (first)
            first->deviceLost = c.lost;
        if (!c.listed)
            rig.audio->devices.clear();

        meter.model->detectSources(false);
        // Advancing a whole listening pass lets the detection finish before the checks.
        rig.executor.advance(ListeningPass::seconds);
        if (!c.reopened) {
            ASSERT_TRUE(first);
            EXPECT_FALSE(first->released) << "the meter keeps its capture and its levels";
            continue;
        }
        if (first) {
            EXPECT_TRUE(first->released);
        }
        ASSERT_FALSE(rig.captures->opened.empty());
        // A new capture object, not the first one reused.
        EXPECT_NE(rig.captures->opened.back(), first);
        meter.hear(0.5f);
        EXPECT_NEAR(meter.model->levels().left, decibels(0.5f), 0.01);
    }
}

// A peak shows at once, then falls 0.8667 dB a tick. Left starts at -6.02 and reaches -60 after
// about 63 ticks, right starts at -12.04 and gets there after about 56; 80 ticks pass both.
TEST(PreTakeMeter, LevelsRiseAtOnceAndFall26DecibelsASecondToTheFloor) {
    MeterRig meter;
    meter.model->retainMeter();
    meter.hear(0.5f, 0.25f);
    const float left = decibels(0.5f);
    const float right = decibels(0.25f);
    EXPECT_FLOAT_EQ(meter.model->levels().left, left);
    EXPECT_FLOAT_EQ(meter.model->levels().right, right);
    for (int ticks = 1; ticks <= 80; ++ticks) {
        meter.silence(1);
        SCOPED_TRACE(ticks);
        EXPECT_NEAR(meter.model->levels().left, std::max(left - ticks * fall, -60.0f), 1e-3);
        EXPECT_NEAR(meter.model->levels().right, std::max(right - ticks * fall, -60.0f), 1e-3);
    }
    // Exact equality: the fall stops at -60 rather than passing below it.
    EXPECT_EQ(meter.model->levels().left, -60) << "the floor holds exactly";
    // A louder peak in the middle of a fall shows at once.
    meter.hear(0.1f);
    // Even at the floor, 0.1 (-20 dB) shows in the very next tick.
    EXPECT_FLOAT_EQ(meter.model->levels().left, decibels(0.1f));
}

// A hold lasts 1.5 s, 45 ticks: unchanged after 44 silent ticks, and after 46 lower by at most two
// ticks' fall.
TEST(PreTakeMeter, AHeldPeakStaysOneAndAHalfSecondsThenFallsNoLowerThanTheLevel) {
    MeterRig meter;
    meter.model->retainMeter();
    const float held = decibels(0.5f);
    meter.hear(0.5f, 0.5f);
    meter.silence(44); // 1.47 s after the peak
    EXPECT_FLOAT_EQ(meter.model->levels().holdLeft, held);
    EXPECT_FLOAT_EQ(meter.model->levels().holdRight, held);
    meter.silence(2); // 1.5 s and a tick
    const float expired = meter.model->levels().holdLeft;
    EXPECT_LT(expired, held);
    EXPECT_GE(expired, held - 2 * fall - 1e-4f);

    // The right channel is raised again while the left goes on falling: each keeps its own hold.
    meter.hear(0, 0.9f);
    // The left hold falls one more tick while the right hold jumps to 0.9, about -0.92 dB.
    EXPECT_NEAR(meter.model->levels().holdLeft, expired - fall, 1e-4);
    EXPECT_FLOAT_EQ(meter.model->levels().holdRight, decibels(0.9f));

    // A steady level just under the falling hold: the hold comes down onto it and stays there.
    const float steady = meter.model->levels().holdLeft - 4 * fall;
    const float linear = std::pow(10.0f, steady / 20);
    for (int i = 0; i < 10; ++i)
        meter.hear(linear, 0);
    EXPECT_NEAR(meter.model->levels().left, steady, 1e-3);
    EXPECT_NEAR(meter.model->levels().holdLeft, meter.model->levels().left, 1e-4);
}

// The edge is checked to be below 1, so the test exercises -0.1 dB and not full scale. The lamp
// lights on either channel and stays lit for 3 s, 90 ticks: still on 88 ticks later, off after 90.
TEST(PreTakeMeter, TheClipLampLightsFromMinusPointOneDecibelsForThreeSeconds) {
    MeterRig meter;
    meter.model->retainMeter();
    const float edge = clipEdge();
    ASSERT_LT(edge, 1.0f);

    meter.hear(std::nextafter(edge, 0.0f));
    EXPECT_FALSE(meter.model->levels().clipped) << "just under -0.1 dB";
    meter.hear(0, edge);
    EXPECT_TRUE(meter.model->levels().clipped) << "exactly the edge, on either channel";
    meter.silence(88); // 2.93 s after it
    EXPECT_TRUE(meter.model->levels().clipped);
    meter.silence(2); // 3.0 s and a tick
    EXPECT_FALSE(meter.model->levels().clipped);

    // Full scale, 29 silent ticks, then the edge on the 30th tick. The three seconds count from
    // the later clip, so the lamp is still lit 88 ticks after it.
    meter.hear(1.0f);
    meter.silence(29);
    meter.hear(edge); // a second later: three seconds from here
    meter.silence(88);
    EXPECT_TRUE(meter.model->levels().clipped);
    meter.silence(2);
    EXPECT_FALSE(meter.model->levels().clipped);
}

TEST(PreTakeMeter, SilenceAndPeaksThatAreNoNumberShowTheFloor) {
    MeterRig meter;
    meter.model->retainMeter();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Zero, NaN, and a negative peak beside NaN all read as the floor in levels, history and
    // windowPeak.
    for (const auto& [left, right] : std::vector<std::pair<float, float>>{{0, 0}, {nan, nan}, {-0.5f, nan}}) {
        meter.hear(left, right);
        EXPECT_EQ(meter.model->levels(), MeterLevels{});
        EXPECT_EQ(meter.model->history().back(), -60);
        EXPECT_EQ(meter.model->windowPeak(), -60);
    }
}

// Each tick's history entry is the louder channel: 0.5, then 0.25. Older entries hold -60.
TEST(PreTakeMeter, HistoryKeepsTheLouderChannelOfEachTick) {
    MeterRig meter;
    meter.model->retainMeter();
    meter.hear(0.1f, 0.5f);
    meter.hear(0.25f, 0);
    const auto& history = meter.model->history();
    ASSERT_EQ(history.size(), AppModel::historyLength);
    EXPECT_FLOAT_EQ(history[history.size() - 2], decibels(0.5f));
    EXPECT_FLOAT_EQ(history.back(), decibels(0.25f));
    EXPECT_EQ(history[0], -60);
}

// Findings change at most once per three-second window of 90 ticks. The first window's loudest
// peak, 0.8 at tick 40 (≈ -1.94 dB), reads hot. The second window's 0.1 (-20 dB) reads low, and
// the silent third window reads no signal. The observer counts each change.
TEST(PreTakeMeter, ThePreflightHearsTheLoudestLevelOfEachThreeSeconds) {
    MeterRig meter;
    meter.model->retainMeter();
    int changes = 0;
    const auto subscription = meter.model->observe(AppModel::Field::findings, [&] { ++changes; });
    const auto levelTitle = [&] {
        for (const auto& finding : meter.model->findings())
            if (finding.check == PreflightFinding::Check::level ||
                finding.check == PreflightFinding::Check::signal)
                return finding.title;
        return std::string("none");
    };

    // A different level each tick; the findings still change at most once a window. The windows
    // close at 3 s, 6 s and 9 s, give or take the tick that reaches them.
    for (int i = 0; i < 88; ++i)
        meter.hear(i == 40 ? 0.8f : 0.1f + 0.001f * static_cast<float>(i));
    EXPECT_EQ(levelTitle(), "none") << "not three seconds yet";
    // 88 ticks fall short of 3 s; five more cross the end of the window at about tick 90.
    meter.silence(5);
    EXPECT_EQ(levelTitle(), "Hot: peak -2 dB") << "the loudest of the window";
    EXPECT_EQ(changes, 1);

    meter.hear(0.1f);
    // 93 + 1 + 84 = 178 ticks leave the second window open; five more close it at about 180.
    meter.silence(84);
    EXPECT_EQ(changes, 1);
    meter.silence(5);
    EXPECT_EQ(levelTitle(), "Low: peak -20 dB");
    // 95 more silent ticks, 278 in all, close the third window at about 270.
    meter.silence(95);
    EXPECT_EQ(levelTitle(), "No signal yet");
    EXPECT_EQ(changes, 3);
}

// The pair is the first channel and the next whenever both fit. No setting, 1, 0 and negatives
// give no pair. 3 fits 4 inputs but not 3. With no device listed, or for an app source, no input
// count bounds the pair. A first channel at int's maximum or beyond gives none.
TEST(PreTakeMeter, TheChannelPairIsTheFirstChannelAndTheNextWhenTheyFit) {
    struct Case {
        std::optional<std::int64_t> first;
        SourceRef source;
        std::optional<std::int64_t> deviceInputs; ///< none: the device is not connected
        std::optional<std::vector<int>> pair;
    };
    const auto usb = SourceRef::device("usb");
    const Case cases[] = {
        {std::nullopt, usb, 4, std::nullopt},
        {1, usb, 4, std::nullopt},
        {0, usb, 4, std::nullopt},
        {-3, usb, 4, std::nullopt},
        {3, usb, 4, std::vector{3, 4}},
        {3, usb, 3, std::nullopt},
        {2, usb, 3, std::vector{2, 3}},
        {3, usb, std::nullopt, std::vector{3, 4}},
        {5, SourceRef::app("usb"), 4, std::vector{5, 6}},
        {std::numeric_limits<int>::max(), SourceRef::app("usb"), 4, std::nullopt},
        {std::int64_t{1} << 40, SourceRef::app("usb"), 4, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.first) + " of " + c.source.description() + " with " +
                     testing::PrintToString(c.deviceInputs));
        ModelRig rig;
        if (c.deviceInputs)
            rig.audio->devices.push_back(interface(*c.deviceInputs));
        const auto model = rig.make();
        if (c.first)
            model->setFirstChannel(std::map<std::string, std::int64_t>{{"usb", *c.first}});
        EXPECT_EQ(model->channelPair(c.source), c.pair);
    }
}

// With the demonstration variable set, 60 ticks of history swing more than 3 dB between about
// db(0.18) and db(0.46). The right reads left plus db(0.93), about -0.63 dB.
TEST(PreTakeMeter, TheDemonstrationSwitchReplacesThePeaksWithABeat) {
    MeterRig meter;
    meter.rig.environment->names.insert("TOLVANE_DEMO");
    meter.model->retainMeter();
    meter.silence(60);
    // Over two seconds the beat jumps to about 0.42 four times and falls toward 0.22 in between.
    const auto& history = meter.model->history();
    // The newest 60 entries, two seconds of ticks.
    const auto recent = std::vector<float>(history.end() - 60, history.end());
    const auto [quietest, loudest] = std::minmax_element(recent.begin(), recent.end());
    EXPECT_GE(*quietest, decibels(0.18f));
    EXPECT_LE(*loudest, decibels(0.46f));
    EXPECT_GT(*loudest - *quietest, 3.0f);
    const float right = meter.model->levels().right;
    EXPECT_NEAR(right, meter.model->levels().left + decibels(0.93f), 1e-3) << "the right is 7 % lower";
}

// A simulated four-channel device with first channel 3 is metered on channels 3 and 4 (0.5 and
// 0.25). The 0.9 peaks on channels 1 and 2, which would light the clip lamp, are not read.
// Releasing the last hold stops the device.
TEST(PreTakeMeter, ReadsTheChosenChannelsOfARealCapture) {
    SimulatedAudioRig audio;
    const auto mixer = audio.addDevice("usb", "Four Channel Mixer", AudioTransportType::usb, 4);
    const auto model = audio.make();
    model->setSelected(SourceRef::device("usb"));
    model->setFirstChannel(std::map<std::string, std::int64_t>{{"usb", 3}});
    model->retainMeter();
    ASSERT_TRUE(model->meter());
    EXPECT_EQ(model->sourceChannelCount(), 4);

    audio.play(mixer, {0.9f, 0.9f, 0.5f, 0.25f});
    audio.rig.executor.advance(tick);
    EXPECT_NEAR(model->levels().left, decibels(0.5f), 0.01);
    EXPECT_NEAR(model->levels().right, decibels(0.25f), 0.01);
    EXPECT_FALSE(model->levels().clipped) << "channels 1 and 2 are not metered";

    model->releaseMeter();
    EXPECT_FALSE(audio.sim.isRunning(mixer));
}
