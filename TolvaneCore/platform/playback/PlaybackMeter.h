#pragma once

#include <atomic>
#include <cstddef>
#include <memory>
#include <vector>

namespace tolvane {

/**
    The meter both players keep: the highest magnitude of each channel over the samples handed to
    the output since the last update(), read as dB. note() is made for the thread that feeds the
    output and only touches atomics; update() and peakPower() belong to the player's own thread.
    Not copyable.
*/
class PlaybackMeter {
public:
    explicit PlaybackMeter(std::size_t channels);
    PlaybackMeter(const PlaybackMeter&) = delete;
    PlaybackMeter& operator=(const PlaybackMeter&) = delete;

    /** Feeding thread: takes in `frames` interleaved frames on their way to the output. */
    void note(const float* interleaved, std::size_t frames) noexcept;
    /** Shows the peaks noted since the previous update and starts the next span. */
    void update();
    /** dB full scale of the channel at the last update; AudioPlayer::floorDB for silence or no such channel.
     */
    float peakPower(int channel) const;

private:
    std::size_t channels_;
    std::unique_ptr<std::atomic<float>[]> running_;
    std::vector<float> shown_;
};

} // namespace tolvane
