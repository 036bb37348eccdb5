/*
 * Plays recorded takes through a test sound server and compares what a monitor on its sink hears
 * with what the player and its own meter report. One helper writes a stereo 1 kHz tone at half
 * scale to a 24-bit CAF file. Another polls updateMeters and keeps the loudest peak until a
 * condition holds. Tests that need the server skip when none is available. One test relies on the
 * environment having no server, and another checks that files that are not audio throw
 * AudioFileError when the player is built.
 */
#include "platform/playback/PulsePlayer.h"

#include "fixtures/AudioFiles.h"
#include "fixtures/Eventually.h"
#include "fixtures/PulseTestServer.h"
#include "fixtures/SinkMonitor.h"
#include "fixtures/TestEnvironment.h"
#include "platform/files/AudioFileError.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>

using namespace tolvane;
using namespace tolvane::test;

namespace {

// Sets the tone's length in frames, for example 0.6 s times 48000 gives 28,800 frames.
constexpr double rate = 48000;

/** A stereo take of a 1 kHz tone at half of full scale (-6 dB), as a recorded take is stored. */
std::filesystem::path halfScaleTone(double seconds) {
    const auto file = freshFolder() / "take.caf";
    writeAudio(file, tone(2, static_cast<std::int64_t>(seconds * rate), rate, 1000, 0.5f), rate,
               AudioFormat::caf24);
    return file;
}

void sleepFor(double seconds) {
    // Real wall-clock sleeps, since the stream plays on the server's own clock.
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

/** The player's own meter, read every few milliseconds until `holds`: the loudest peak it showed. */
template <class Condition>
float loudestUntil(PulsePlayer& player, Condition holds, double seconds) {
    // Starting at the floor means a meter that never shows anything yields floorDB rather than
    // some other value.
    float loudest = AudioPlayer::floorDB;
    // The result of eventually is ignored here; callers check the condition again after this
    // returns.
    eventually(
        [&] {
            player.updateMeters();
            // Both channels are read, so the result is the loudest of either, 20·log10(0.5) ≈
            // -6.02 dB for this tone.
            loudest = std::max({loudest, player.peakPower(0), player.peakPower(1)});
            return holds();
        },
        seconds);
    return loudest;
}

} // namespace

TEST(PulsePlayer, PlaysATakeAudiblyWithItsMeterToTheEnd) {
    PULSE_TEST_SERVER_OR_SKIP(server);
    SinkMonitor monitor(server.address());
    PulsePlayer player(halfScaleTone(0.6));
    EXPECT_NEAR(player.duration(), 0.6, 1e-9);
    EXPECT_EQ(player.numberOfChannels(), 2);

    ASSERT_TRUE(player.prepareToPlay());
    EXPECT_EQ(player.currentTime(), 0);
    ASSERT_TRUE(player.play());
    EXPECT_TRUE(player.isPlaying());
    const auto ended = [&] { return !player.isPlaying(); };
    // The take is 0.6 s long; the 10 s limit leaves room for a slow server to drain the stream.
    const float loudest = loudestUntil(player, ended, 10);

    EXPECT_FALSE(player.isPlaying()) << "the end was never reached";
    EXPECT_NEAR(loudest, -6.02, 0.05) << "the meter shows the samples written";
    // Once the stream has drained, currentTime has reached the full duration, within 30 ms.
    EXPECT_NEAR(player.currentTime(), 0.6, 0.03) << "once drained, everything has been heard";
    // The server may resample the tone to its own rate; its level stays.
    EXPECT_NEAR(monitor.peak(), 0.5, 0.05) << "what the sink played";
}

TEST(PulsePlayer, PausesSilentlyAndMovesWithoutLosingThePause) {
    PULSE_TEST_SERVER_OR_SKIP(server);
    SinkMonitor monitor(server.address());
    PulsePlayer player(halfScaleTone(3));
    ASSERT_TRUE(player.play()) << "play() prepares by itself";
    // Waits until more than 0.3 s has played so the pause falls in the middle of the 3 s take.
    ASSERT_TRUE(eventually([&] { return player.currentTime() > 0.3; }));

    player.pause();
    EXPECT_FALSE(player.isPlaying());
    const double pausedAt = player.currentTime();
    sleepFor(0.2); // what was under way when the stream corked reaches the monitor
    // Resetting the monitor after the tail has arrived means any peak measured from here on was
    // heard during the pause.
    monitor.reset();
    sleepFor(0.4);
    EXPECT_LT(monitor.peak(), 0.01) << "heard while paused";
    EXPECT_NEAR(player.currentTime(), pausedAt, 0.05) << "the time moved while paused";

    // Moving the time while paused lands exactly on the new time and does not start playback.
    player.setCurrentTime(2.5);
    EXPECT_NEAR(player.currentTime(), 2.5, 1e-6);
    sleepFor(0.3);
    EXPECT_FALSE(player.isPlaying()) << "moving the time resumed playback";
    EXPECT_NEAR(player.currentTime(), 2.5, 1e-6);

    ASSERT_TRUE(player.play());
    // From 2.5 s, half a second remains before the 3 s take ends by itself.
    ASSERT_TRUE(eventually([&] { return !player.isPlaying(); }, 10)) << "the last half second never ended";
    EXPECT_NEAR(player.currentTime(), 3.0, 0.03);
    EXPECT_NEAR(monitor.peak(), 0.5, 0.05);
}

TEST(PulsePlayer, CannotPrepareWithoutASoundServer) {
    // The test environment leaves no sound server to find.
    PulsePlayer player(halfScaleTone(0.2));
    EXPECT_FALSE(player.prepareToPlay());
    EXPECT_FALSE(player.play());
    EXPECT_FALSE(player.isPlaying());
}

TEST(PulsePlayer, RefusesWhatIsNotAudio) {
    // Both a file with only a "RIFF" header and a missing file throw when the player is built,
    // before any playback.
    EXPECT_THROW(PulsePlayer(fileWith("RIFF, but no more", "take.wav")), AudioFileError);
    EXPECT_THROW(PulsePlayer(freshFolder() / "missing.caf"), AudioFileError);
}
