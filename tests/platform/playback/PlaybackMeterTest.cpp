#include "platform/playback/PlaybackMeter.h"

#include "platform/playback/AudioPlayer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using namespace tolvane;

TEST(PlaybackMeter, ShowsEachChannelsHighestMagnitudeSinceTheLastUpdate) {
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    PlaybackMeter meter(2);

    struct Span {
        std::vector<std::vector<float>> writes; ///< interleaved stereo, one list per note()
        float left;
        float right;
    };
    const Span spans[] = {
        {{{0.5f, -0.25f, -0.1f, 0.2f}}, -6.0206f, -12.0412f},
        {{}, AudioPlayer::floorDB, AudioPlayer::floorDB},   // nothing written
        {{{0.1f, 0}, {-1.0f, 0}}, 0, AudioPlayer::floorDB}, // silence reads as the floor
        {{{nan, 0.5f, 0.25f, nan}}, -12.0412f, -6.0206f},   // a sample that is no number is no peak
        {{{2.0f, 1e-12f}}, 6.0206f, AudioPlayer::floorDB},  // over full scale, and below the floor
    };
    for (const auto& span : spans) {
        for (const auto& write : span.writes)
            meter.note(write.data(), write.size() / 2);
        meter.update();
        EXPECT_NEAR(meter.peakPower(0), span.left, 1e-3);
        EXPECT_NEAR(meter.peakPower(1), span.right, 1e-3);
    }
    EXPECT_EQ(meter.peakPower(-1), AudioPlayer::floorDB);
    EXPECT_EQ(meter.peakPower(2), AudioPlayer::floorDB);
}
