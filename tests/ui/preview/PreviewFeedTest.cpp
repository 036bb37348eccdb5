/*
 * Drives a PreviewFeed from a simulated audio system and a manual executor, and checks what its
 * listener receives. Each tick delivers one stereo block and then advances the executor by 1/30 s.
 * The fixture's listener copies the latest levels and the scrolling history and counts its calls.
 * Each check therefore reads the state left by the last tick. The device must be added before the
 * feed opens it by its id.
 */
#include "ui/preview/PreviewFeed.h"

#include "capture/CaptureError.h"
#include "platform/audio/sim/SimAudioBuffers.h"
#include "platform/audio/sim/SimAudioSystem.h"
#include "support/ManualExecutor.h"

#include <gtest/gtest.h>

#include <cmath>

namespace tolvane {
namespace {

class PreviewFeedTest : public testing::Test {
protected:
    PreviewFeedTest() {
        // The feed finds this device by the id "deck"; the second test shows that an unknown id
        // throws instead.
        deck = sim.addDevice({"deck", "Deck One", AudioTransportType::usb, {{2}}, {}, 48000, true});
    }

    /** One tick of the meter after a block whose left and right channels peak at these levels. */
    void tick(float left, float right) {
        // Only one sample per channel is set, so each channel's peak is that sample's magnitude.
        SimAudioBuffers buffers({2}, 480);
        buffers.sample(0, 100, 0) = left;
        // The right sample is negated, yet tick(0.5, 0.25) still reads -12.04 dB, so the meter
        // measures magnitudes.
        buffers.sample(0, 200, 1) = -right;
        AudioTimeStamp stamp;
        ASSERT_EQ(sim.deliver(deck, buffers.list(), stamp), 1u);
        // Each 1/30 s step runs one meter tick: 45 ticks make the 1.5 s hold and 90 make the 3 s
        // lamp.
        executor.advance(1.0 / 30);
    }

    SimAudioSystem sim;
    ScopedAudioSystem scope{sim};
    ManualExecutor executor;
    AudioObjectID deck = noAudioObject;
    MeterLevels levels;
    std::vector<float> history;
    int ticks = 0;
    PreviewFeed::Listener listener = [this](const MeterLevels& l, const std::vector<float>& h) {
        levels = l;
        history = h;
        ++ticks;
    };
};

TEST_F(PreviewFeedTest, LevelsHoldsAndClipLampFollowTheDevice) {
    PreviewFeed feed("deck", executor, listener);
    EXPECT_EQ(feed.deviceName(), "Deck One");

    tick(0.5f, 0.25f);
    // 20·log10(0.5) ≈ -6.02 dB and 20·log10(0.25) ≈ -12.04 dB.
    EXPECT_NEAR(levels.left, -6.02, 0.01);
    EXPECT_NEAR(levels.right, -12.04, 0.01);
    EXPECT_EQ(levels.holdLeft, levels.left);
    EXPECT_FALSE(levels.clipped);
    ASSERT_EQ(history.size(), 600u);
    EXPECT_EQ(history.back(), levels.left);
    // The history always has 600 slots, prefilled with the -60 dB floor, with the newest level at
    // the back.
    EXPECT_EQ(history.front(), -60);

    tick(1.0f, 0.0f);
    EXPECT_TRUE(levels.clipped);
    EXPECT_EQ(levels.holdLeft, 0);
    // A zero peak reads as the -60 dB floor rather than minus infinity.
    EXPECT_EQ(levels.right, -60);

    // Silence: the hold stays for 1.5 s, the lamp for 3 s.
    for (int i = 0; i < 44; ++i)
        tick(0, 0);
    EXPECT_EQ(levels.left, -60);
    EXPECT_EQ(levels.holdLeft, 0);
    tick(0, 0);
    // The 45th silent tick, 1.5 s after the clip, lets the hold fall to the floor.
    EXPECT_EQ(levels.holdLeft, -60);
    EXPECT_TRUE(levels.clipped);
    for (int i = 0; i < 44; ++i)
        tick(0, 0);
    EXPECT_TRUE(levels.clipped);
    tick(0, 0);
    // The lamp clears on the 90th silent tick. That makes 2 + 90 = 92 listener calls, and the
    // clipped second tick has scrolled 90 places, from index 599 to 509, which is 600 - 91.
    EXPECT_FALSE(levels.clipped);
    EXPECT_EQ(ticks, 92);
    EXPECT_EQ(history[600 - 91], 0) << "the clipped tick scrolled back";
}

TEST_F(PreviewFeedTest, DeviceThatCannotBeOpenedThrows) {
    EXPECT_THROW(PreviewFeed("no-such-device", executor, listener), CaptureError);
}

} // namespace
} // namespace tolvane
