#pragma once

#include "platform/playback/AudioPlayer.h"
#include "platform/playback/PlaybackMeter.h"
#include "platform/playback/PlaybackSource.h"
#include "support/Clock.h"

#include <cstdint>
#include <filesystem>
#include <vector>

namespace tolvane {

/**
    A player without a sound server, for tests on virtual time: while it plays, the clock's
    monotonic seconds say how far it has got, and every frame up to there is decoded from the real
    file into a null output, its samples going through the same meter as on the sound server. It
    catches up whenever it is asked, so a test that advances the clock by a tick and reads the meter
    sees exactly that tick's samples. It reaches the end, and stops playing, when the clock passes
    the file's last frame; it has no latency.

    One thread, the clock's; not copyable. A file that fails to read mid-way ends playback there.
*/
class SimulatedPlayer final : public AudioPlayer {
public:
    /** Throws AudioFileError when the file cannot be opened as audio. */
    SimulatedPlayer(const std::filesystem::path& file, const Clock& clock);
    SimulatedPlayer(const SimulatedPlayer&) = delete;
    SimulatedPlayer& operator=(const SimulatedPlayer&) = delete;

    bool prepareToPlay() override { return true; }
    bool play() override;
    void pause() override;
    void stop() override { pause(); }

    double currentTime() const override;
    void setCurrentTime(double seconds) override;
    double duration() const override { return source_.facts().seconds(); }
    bool isPlaying() const override;
    int numberOfChannels() const override { return static_cast<int>(source_.channels()); }

    void updateMeters() override;
    float peakPower(int channel) const override { return meter_.peakPower(channel); }

private:
    /** Decodes, through the meter, every frame the clock says has played. */
    void catchUp() const;

    const Clock& clock_;
    mutable PlaybackSource source_;
    mutable PlaybackMeter meter_;
    mutable std::vector<float> scratch_;
    mutable std::int64_t position_ = 0; ///< frames played
    mutable bool playing_ = false;
    // Where the clock stood when playback last started from `startFrame_`.
    double startedAt_ = 0;
    std::int64_t startFrame_ = 0;
};

} // namespace tolvane
