// Captures of real sound through a private PulseAudio daemon: a USB mixer's input, and one
// application among others.

#include "capture/SourceCapture.h"
#include "fixtures/CaptureFailure.h"
#include "fixtures/Eventually.h"
#include "fixtures/PulseBackendTest.h"
#include "fixtures/PulseTestServer.h"
#include "fixtures/TakeReader.h"
#include "fixtures/TestEnvironment.h"
#include "fixtures/TonePlayer.h"
#include "platform/audio/pulse/PulseAudioSystem.h"
#include "sources/AudioHardware.h"
#include "sources/AudioProcesses.h"
#include "support/ManualExecutor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>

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
};

float filePeak(const std::filesystem::path& path) {
    return test::peakOf(test::readTake(path).samples);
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
        EXPECT_EQ(stats.steadyTone, true);
        EXPECT_EQ(stats.clockChecked, true);
        EXPECT_FALSE(stats.deviceLost);
        if (file) {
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
        EXPECT_EQ(stats.steadyTone, true);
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
        source.capture().onDeviceLost = [&] { ++lost; };
        source.capture().start();
        ASSERT_TRUE(eventually([&] {
            executor.drain();
            return source.capture().stats().frames > 0;
        }));
        c.takeAway();
        EXPECT_TRUE(eventually([&] {
            executor.drain();
            return lost > 0;
        }));
        const CaptureStats stats = source.stop();
        EXPECT_TRUE(stats.deviceLost);
        EXPECT_EQ(stats.fileFrames, stats.frames) << "what came before is kept";
    }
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
