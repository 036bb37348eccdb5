/*
 * Drives a player that advances on a manual clock rather than real time, and checks its time,
 * playing state and per-channel meter against a take of known levels. The take is three
 * half-second stretches of stereo, so each clock advance covers samples whose peaks are known in
 * advance. updateMeters shows the peak of the samples played since the previous update, and
 * floorDB when none were played. Other tests check that pause and setCurrentTime keep time and
 * state consistent, and that files that are not audio throw at construction.
 */
#include "platform/playback/SimulatedPlayer.h"

#include "fixtures/AudioFiles.h"
#include "fixtures/TestEnvironment.h"
#include "platform/files/AudioFileError.h"
#include "support/ManualExecutor.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace tolvane;
using namespace tolvane::test;

namespace {

constexpr double rate = 48000;
constexpr float floorDB = AudioPlayer::floorDB;

// Converts a linear level to dB: 0.5 gives -6.02, 0.25 gives -12.04 and 1.0 gives 0. It is never
// called for silence, whose log would be minus infinity.
float db(float level) {
    return 20 * std::log10(level);
}

/** 1.5 s of stereo: loud, then silent, then the right channel at full scale. */
std::filesystem::path threeStretches() {
    // The stretches are 0.5/0.25, then 0/0, then 0.125/1.0, for left/right, at 24,000 frames each.
    const auto file = freshFolder() / "take.caf";
    writeAudio(file, steps(rate, {{0.5, {0.5f, 0.25f}}, {0.5, {0, 0}}, {0.5, {0.125f, 1.0f}}}), rate,
               AudioFormat::caf24);
    return file;
}

} // namespace

TEST(SimulatedPlayer, PlaysOnTheClockAndMetersTheSamplesOfEachSpan) {
    ManualExecutor clock;
    SimulatedPlayer player(threeStretches(), clock);
    // 72,000 frames at 48,000 Hz give exactly 1.5 s.
    EXPECT_EQ(player.duration(), 1.5);
    EXPECT_EQ(player.numberOfChannels(), 2);
    ASSERT_TRUE(player.prepareToPlay());
    ASSERT_TRUE(player.play());

    struct Span {
        double advance;
        double time;
        float left;
        float right;
        bool playing;
    };
    // In each row the clock is advanced, then the meters are updated, and the expected peaks cover
    // only the samples played since the previous row.
    const Span spans[] = {
        {0.25, 0.25, db(0.5f), db(0.25f), true},
        {0.5, 0.75, db(0.5f), db(0.25f), true}, // reaches into the silence: the louder part counts
        {0.25, 1.0, floorDB, floorDB, true},
        {0.25, 1.25, db(0.125f), 0, true},
        {1.0, 1.5, db(0.125f), 0, false}, // the end is reached with the last frame
        {1.0, 1.5, floorDB, floorDB, false},
    };
    // Row two spans 0.25 to 0.75 s, across loud and silent samples, and shows the loud peak. Row
    // five asks for 1 s from 1.25 s but stops at 1.5 s and ends playback. Row six plays nothing,
    // so it reads the floor.
    for (const auto& span : spans) {
        clock.advance(span.advance);
        player.updateMeters();
        EXPECT_NEAR(player.currentTime(), span.time, 1e-4) << "at " << span.time;
        EXPECT_NEAR(player.peakPower(0), span.left, 1e-3) << "at " << span.time;
        EXPECT_NEAR(player.peakPower(1), span.right, 1e-3) << "at " << span.time;
        EXPECT_EQ(player.isPlaying(), span.playing) << "at " << span.time;
    }
    // Reading a channel the file does not have gives the floor rather than an error.
    EXPECT_EQ(player.peakPower(2), floorDB) << "a channel the file does not have";
}

TEST(SimulatedPlayer, PauseHoldsTheTimeAndMovingItKeepsTheState) {
    ManualExecutor clock;
    SimulatedPlayer player(threeStretches(), clock);
    player.play();
    clock.advance(0.3);
    player.pause();
    EXPECT_FALSE(player.isPlaying());
    // Five seconds on the clock while paused leave the time at 0.3 s.
    clock.advance(5);
    EXPECT_NEAR(player.currentTime(), 0.3, 1e-4);
    player.updateMeters();
    // The first update still shows the 0 to 0.3 s of samples played before the pause. The second
    // has nothing new, so it reads the floor.
    player.updateMeters();
    EXPECT_EQ(player.peakPower(0), floorDB) << "nothing plays while paused";

    // 1.2 s lies in the third stretch, so the next samples played have the right channel at full
    // scale.
    player.setCurrentTime(1.2);
    EXPECT_NEAR(player.currentTime(), 1.2, 1e-4);
    EXPECT_FALSE(player.isPlaying());
    player.play();
    clock.advance(0.1);
    EXPECT_NEAR(player.currentTime(), 1.3, 1e-4);
    player.updateMeters();
    EXPECT_NEAR(player.peakPower(1), 0, 1e-3) << "the samples played are the ones after the new time";

    // The time is clamped to the range 0 to duration. Clamping to the end counts as reaching the
    // end, so playback stays stopped.
    player.setCurrentTime(-3);
    EXPECT_EQ(player.currentTime(), 0);
    player.setCurrentTime(99);
    EXPECT_EQ(player.currentTime(), 1.5);
    EXPECT_FALSE(player.isPlaying()) << "moved to the end, the take has ended";
}

TEST(SimulatedPlayer, RefusesWhatIsNotAudio) {
    ManualExecutor clock;
    EXPECT_THROW(SimulatedPlayer(fileWith("not audio", "take.caf"), clock), AudioFileError);
    EXPECT_THROW(SimulatedPlayer(freshFolder() / "missing.caf", clock), AudioFileError);
}
