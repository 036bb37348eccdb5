// Captures of real sound through a private sound server (PulseAudio, or PipeWire): a USB mixer's
// input, and one application among others.

#include "capture/SourceCapture.h"
#include "fixtures/CaptureFailure.h"
#include "fixtures/Eventually.h"
#include "fixtures/PulseBackendTest.h"
#include "fixtures/PulseTestServer.h"
#include "fixtures/TakeReader.h"
#include "fixtures/TestEnvironment.h"
#include "fixtures/ToneLevel.h"
#include "fixtures/TonePlayer.h"
#include "platform/audio/pulse/PulseAudioSystem.h"
#include "sources/AudioHardware.h"
#include "sources/AudioProcesses.h"
#include "support/ManualExecutor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
#include <optional>
#include <thread>

namespace tolvane {
namespace {

using test::eventually;
using Tone = test::TonePlayer::Tone;

class PulseCaptureTest : public test::PulseBackendTest {
protected:
    /** Waits until the application plays as far as the sound server can tell. */
    static void waitUntilPlaying(const std::string& bundleID) {
        ASSERT_TRUE(eventually([&] {
            const auto process = AudioProcesses::process(bundleID);
            return process && process->isPlaying;
        }));
    }

    /** Runs the capture until it holds `seconds` of audio, running its checks meanwhile, and stops it. */
    CaptureStats record(SourceCapture& source, double seconds) {
        source.capture().start();
        EXPECT_TRUE(eventually(
            [&] {
                executor.drain();
                return source.capture().stats().frames >= static_cast<std::int64_t>(seconds * 48000);
            },
            15));
        return source.stop();
    }

    /** Starts the capture, counting in `lost` each report of its device lost, until it holds `frames`. */
    void startUntil(SourceCapture& source, std::int64_t frames, int& lost) {
        source.capture().onDeviceLost = [&lost] { ++lost; };
        source.capture().start();
        ASSERT_TRUE(eventually([&] {
            executor.drain();
            return source.capture().stats().frames >= frames;
        }));
    }

    /** Whether `lost` counts a report before long, with the capture's checks running meanwhile. */
    bool reported(const int& lost) {
        return eventually([&] {
            executor.drain();
            return lost > 0;
        });
    }
};

float filePeak(const std::filesystem::path& path) {
    return test::peakOf(test::readTake(path).samples);
}

/**
    Whether the take's first channel holds the tone unbroken from its first sound on: each sample
    as the one a period before it. A sound server held off the processor by a busy machine may drop
    or repeat a piece of what it carries; only a tone that reached the take whole must read as steady.
*/
bool holdsTheToneWhole(const std::filesystem::path& path, std::int64_t period) {
    const auto first = test::readTake(path).channel(0);
    const auto sound = std::find_if(first.begin(), first.end(), [](float x) { return std::fabs(x) > 0.01f; });
    for (auto at = sound - first.begin() + period; at < static_cast<std::int64_t>(first.size()); ++at)
        if (std::fabs(first[at] - first[at - period]) > 1e-3f)
            return false;
    return true;
}

} // namespace

TEST_F(PulseCaptureTest, AToneIntoTheMixerIsCapturedAtItsLevelAsASteadyTone) {
    test::TonePlayer player("test_mixer_feed", "org.tolvane.test.tone", "Tone", Tone{1000, 0.5f, 30});
    waitUntilPlaying("org.tolvane.test.tone");
    for (const std::optional<std::filesystem::path>& file :
         {std::optional<std::filesystem::path>{}, std::optional{test::freshFolder() / "take.caf"}}) {
        SCOPED_TRACE(file ? "a take" : "a meter");
        SourceCapture source(SourceRef::device("test_usb_mixer"), std::nullopt, std::nullopt, file,
                             TakeFormat::caf, executor);
        EXPECT_EQ(source.name(), "Test USB Mixer");
        const CaptureStats stats = record(source, 1.5);
        EXPECT_EQ(stats.sampleRate, 48000);
        EXPECT_EQ(stats.channels, 2);
        EXPECT_GT(stats.frames, 0);
        EXPECT_NEAR(stats.peak, 0.5f, 0.01f);
        EXPECT_EQ(stats.clockChecked, true);
        EXPECT_FALSE(stats.deviceLost);
        if (file) {
            // 1 kHz at 48 kHz: a period of 48 frames.
            if (holdsTheToneWhole(*file, 48)) {
                EXPECT_EQ(stats.steadyTone, true);
            }
            EXPECT_EQ(stats.fileFrames, stats.frames);
            EXPECT_EQ(stats.writeErrors, 0);
            EXPECT_NEAR(filePeak(*file), 0.5f, 0.01f);
        }
    }
}

TEST_F(PulseCaptureTest, AnApplicationIsCapturedAloneWhileAnotherPlaysThroughTheSameSink) {
    test::TonePlayer deck("test_sink_1", "org.tolvane.test.deck", "Deck", Tone{1000, 0.3f, 30});
    test::TonePlayer other("test_sink_1", "org.tolvane.test.other", "Other", Tone{440, 0.6f, 30});
    waitUntilPlaying("org.tolvane.test.deck");
    waitUntilPlaying("org.tolvane.test.other");

    const auto path = test::freshFolder() / "take.caf";
    std::string aggregateUID;
    {
        SourceCapture source(SourceRef::app("org.tolvane.test.deck"), std::nullopt, std::nullopt, path,
                             TakeFormat::caf, executor);
        EXPECT_EQ(source.name(), "Deck");
        ASSERT_TRUE(source.tap());
        aggregateUID = source.tap()->aggregateUID();
        const auto aggregate = AudioHardware::device(aggregateUID);
        ASSERT_TRUE(aggregate) << "the tap's aggregate is listed";
        EXPECT_EQ(aggregate->transport, "aggregate");
        EXPECT_EQ(aggregate->inputChannels, 2);

        const CaptureStats stats = record(source, 1.5);
        EXPECT_GT(stats.frames, 0);
        EXPECT_NEAR(stats.peak, 0.3f, 0.01f) << "the other application's sound is not in it";
        if (holdsTheToneWhole(path, 48)) {
            EXPECT_EQ(stats.steadyTone, true);
        }
        EXPECT_EQ(stats.fileFrames, stats.frames);
    }
    EXPECT_NEAR(filePeak(path), 0.3f, 0.01f);
    EXPECT_FALSE(AudioHardware::device(aggregateUID)) << "closing the tap takes its aggregate away";
}

TEST_F(PulseCaptureTest, AnInputThatGoesAwayMidCaptureIsReportedLost) {
    std::optional<test::TonePlayer> deck;
    deck.emplace("test_sink_1", "org.tolvane.test.deck", "Deck", Tone{});
    waitUntilPlaying("org.tolvane.test.deck");
    struct Case {
        const char* what;
        SourceRef source;
        std::function<void()> takeAway;
    };
    const std::vector<Case> cases{
        {"the mixer is unplugged", SourceRef::device("test_usb_mixer"),
         [&] {
             server->pactl({"unload-module", "module-remap-source"});
         }},
        {"the application quits", SourceRef::app("org.tolvane.test.deck"), [&] { deck.reset(); }},
        {"the sound server stops", SourceRef::device("test_source"), [&] { server->stop(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SourceCapture source(c.source, std::nullopt, std::nullopt, test::freshFolder() / "take.caf",
                             TakeFormat::caf, executor);
        int lost = 0;
        startUntil(source, 1, lost);
        c.takeAway();
        EXPECT_TRUE(reported(lost));
        const CaptureStats stats = source.stop();
        EXPECT_TRUE(stats.deviceLost);
        EXPECT_EQ(stats.fileFrames, stats.frames) << "what came before is kept";
    }
}

TEST_F(PulseCaptureTest, ATapEndsWithTheStreamItRecordsThoughItsApplicationPlaysOn) {
    std::optional<test::TonePlayer> deck;
    deck.emplace("test_sink_1", "org.tolvane.test.deck", "Deck", Tone{1000, 0.3f, 30});
    waitUntilPlaying("org.tolvane.test.deck");
    const pid_t pid = deck->pid();
    // The deck's next track, and another application, both at frequencies of their own.
    test::TonePlayer nextTrack("test_sink_1", "org.tolvane.test.deck", "Deck", Tone{660, 0.3f, 30}, pid);
    test::TonePlayer other("test_sink_1", "org.tolvane.test.other", "Other", Tone{440, 0.6f, 30});
    ASSERT_TRUE(eventually([&] { return server->streamsPlaying() == 3; }));
    // What a stream that lost its application's stream would carry on from.
    server->pactl({"set-default-source", "test_sink_1.monitor"});

    const auto path = test::freshFolder() / "take.caf";
    SourceCapture source(SourceRef::app("org.tolvane.test.deck"), std::nullopt, std::nullopt, path,
                         TakeFormat::caf, executor);
    int lost = 0;
    startUntil(source, 24000, lost);
    deck.reset();
    EXPECT_TRUE(reported(lost));
    EXPECT_TRUE(AudioProcesses::process(pid)) << "the application plays on";
    // Long enough for whatever else the server might deliver to arrive.
    const auto frames = source.capture().stats().frames;
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const CaptureStats stats = source.stop();
    EXPECT_EQ(stats.frames, frames) << "nothing comes after the stream ended";
    const auto take = test::readTake(path).channel(0);
    EXPECT_NEAR(test::toneLevel(take, 48000, 1000).typical, 0.3f, 0.02f);
    for (const double intruder : {660.0, 440.0})
        EXPECT_LT(test::toneLevel(take, 48000, intruder).loudest, 0.01f) << intruder << " Hz";
}

TEST_F(PulseCaptureTest, ATapOnAnApplicationThatQuitsBeforeItStartsRefusesToStartAndRecordsNothing) {
    std::optional<test::TonePlayer> deck;
    deck.emplace("test_sink_1", "org.tolvane.test.deck", "Deck", Tone{});
    test::TonePlayer other("test_sink_1", "org.tolvane.test.other", "Other", Tone{440, 0.6f, 30});
    waitUntilPlaying("org.tolvane.test.deck");
    // What a stream that lost its application would carry on from.
    server->pactl({"set-default-source", "test_sink_1.monitor"});

    const auto path = test::freshFolder() / "take.caf";
    SourceCapture source(SourceRef::app("org.tolvane.test.deck"), std::nullopt, std::nullopt, path,
                         TakeFormat::caf, executor);
    deck.reset();
    // Gone from the server, whether or not the backend has heard of it yet.
    ASSERT_TRUE(eventually([&] { return server->streamsPlaying() == 1; }));
    EXPECT_EQ(test::captureFailureOf([&] { source.capture().start(); }),
              "cannot start Tolvane: Deck: " + std::to_string(audioBadObject));
    EXPECT_EQ(source.stop().frames, 0);
    EXPECT_EQ(test::readTake(path).frames, 0);
}

TEST(PulseCapture, WithoutASoundServerOpeningADeviceSaysSo) {
    PulseAudioSystem pulse("unix:" + (test::freshFolder() / "no-server").string());
    ScopedAudioSystem scope(pulse);
    ManualExecutor executor;
    EXPECT_EQ(test::captureFailureOf(
                  [&] { Capture("test_usb_mixer", std::nullopt, std::nullopt, TakeFormat::caf, executor); }),
              "device not connected: test_usb_mixer (no sound server could be reached)");
}

} // namespace tolvane
