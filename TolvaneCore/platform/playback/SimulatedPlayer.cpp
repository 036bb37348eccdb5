/*
 * Advances a file-backed player on a supplied clock. Each public call first runs catchUp, which
 * decodes through the meter every frame the clock says has played. play and a seek record where
 * the clock stood and the frame it started from, in startedAt_ and startFrame_. The due frame is
 * startFrame_ plus the elapsed seconds times the sample rate.
 */
#include "platform/playback/SimulatedPlayer.h"

#include <algorithm>
#include <cmath>

namespace tolvane {
namespace {

// Sets the scratch buffer to this many frames times the channel count, so a long span is decoded
// in several reads of at most this size.
constexpr std::int64_t chunkFrames = 4096;

} // namespace

SimulatedPlayer::SimulatedPlayer(const std::filesystem::path& file, const Clock& clock)
    : clock_(clock), source_(file), meter_(source_.channels()) {}

bool SimulatedPlayer::play() {
    catchUp();
    if (!playing_) {
        // Playing from the last frame or beyond never starts, so isPlaying stays false at the end
        // of the file.
        playing_ = position_ < source_.facts().frames;
        startedAt_ = clock_.monotonicSeconds();
        startFrame_ = position_;
    }
    return true;
}

void SimulatedPlayer::pause() {
    catchUp();
    playing_ = false;
}

double SimulatedPlayer::currentTime() const {
    catchUp();
    return static_cast<double>(position_) / source_.facts().sampleRate;
}

void SimulatedPlayer::setCurrentTime(double seconds) {
    catchUp();
    const auto& facts = source_.facts();
    const auto frame =
        static_cast<std::int64_t>(std::llround(std::clamp(seconds, 0.0, facts.seconds()) * facts.sampleRate));
    position_ = std::min(frame, facts.frames);
    try {
        source_.seek(position_);
    } catch (const AudioFileError&) {
        playing_ = false;
    }
    startedAt_ = clock_.monotonicSeconds();
    startFrame_ = position_;
}

bool SimulatedPlayer::isPlaying() const {
    catchUp();
    return playing_;
}

void SimulatedPlayer::updateMeters() {
    catchUp();
    meter_.update();
}

void SimulatedPlayer::catchUp() const {
    if (!playing_)
        return;
    const auto& facts = source_.facts();
    const double elapsed = std::max(clock_.monotonicSeconds() - startedAt_, 0.0);
    // Example: started at frame 1000, then 0.01 s later at 48000 Hz, frames up to 1480 are due,
    // and never more than the file's frames.
    const auto due = std::min(startFrame_ + static_cast<std::int64_t>(std::floor(elapsed * facts.sampleRate)),
                              facts.frames);
    scratch_.resize(static_cast<std::size_t>(chunkFrames) * source_.channels());
    while (position_ < due) {
        std::int64_t got = 0;
        try {
            got = source_.read(scratch_.data(), std::min(chunkFrames, due - position_));
        } catch (const AudioFileError&) {
        }
        if (got <= 0) {
            playing_ = false;
            return;
        }
        meter_.note(scratch_.data(), static_cast<std::size_t>(got));
        position_ += got;
    }
    if (position_ >= facts.frames)
        playing_ = false;
}

} // namespace tolvane
