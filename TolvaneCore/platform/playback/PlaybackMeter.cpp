/*
 * Keeps per-channel peaks shared between two threads. note() raises each channel's running maximum
 * in an atomic; update(), on the player's thread, takes each maximum while resetting it to 0 and
 * stores it as dB in shown_, which peakPower() reads.
 */
#include "platform/playback/PlaybackMeter.h"

#include "platform/playback/AudioPlayer.h"

#include <algorithm>
#include <cmath>

namespace tolvane {

PlaybackMeter::PlaybackMeter(std::size_t channels)
    : channels_(channels), running_(std::make_unique<std::atomic<float>[]>(channels)),
      shown_(channels, AudioPlayer::floorDB) {
    for (std::size_t channel = 0; channel < channels_; ++channel)
        running_[channel].store(0, std::memory_order_relaxed);
}

void PlaybackMeter::note(const float* interleaved, std::size_t frames) noexcept {
    for (std::size_t channel = 0; channel < channels_; ++channel) {
        float peak = 0;
        for (std::size_t frame = 0; frame < frames; ++frame)
            peak = std::max(peak, std::fabs(interleaved[frame * channels_ + channel]));
        auto& running = running_[channel];
        float seen = running.load(std::memory_order_relaxed);
        // Retries only while this peak is still higher. A failed exchange reloads seen, so a
        // larger value stored meanwhile wins.
        while (peak > seen && !running.compare_exchange_weak(seen, peak, std::memory_order_relaxed)) {
        }
    }
}

void PlaybackMeter::update() {
    for (std::size_t channel = 0; channel < channels_; ++channel) {
        const float peak = running_[channel].exchange(0, std::memory_order_relaxed);
        // A peak of 0.5 gives about -6.02 dB, and 1e-9 gives -180, held at the -160 floor. A peak
        // of 0 goes straight to the floor, since its logarithm has no value.
        shown_[channel] =
            peak > 0 ? std::max(20.0f * std::log10(peak), AudioPlayer::floorDB) : AudioPlayer::floorDB;
    }
}

float PlaybackMeter::peakPower(int channel) const {
    if (channel < 0 || static_cast<std::size_t>(channel) >= channels_)
        return AudioPlayer::floorDB;
    return shown_[static_cast<std::size_t>(channel)];
}

} // namespace tolvane
