/*
 * A single-producer, single-consumer ring. push() copies frames after written_ and publishes them
 * with a release store; readable() returns the run after read_ up to the end of storage; release()
 * advances read_ to free space. Both counters grow as 64-bit totals and are masked into the
 * power-of-two capacity, so a full ring and an empty ring differ without a spare slot.
 */
#include "platform/files/FrameRing.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <stdexcept>

namespace tolvane {

FrameRing::FrameRing(std::size_t channels, std::size_t minimumFrames)
    : channels_(channels), capacity_(std::bit_ceil(std::max<std::size_t>(minimumFrames, 1))) {
    if (channels == 0)
        throw std::invalid_argument("a frame ring needs at least one channel");
    // Value-initialised, so every page is written now and not first touched by the audio thread.
    samples_ = std::make_unique<float[]>(capacity_ * channels_);
}

bool FrameRing::push(const float* interleaved, std::size_t frames) noexcept {
    const std::uint64_t written = written_.load(std::memory_order_relaxed);
    const std::uint64_t read = read_.load(std::memory_order_acquire);
    // The acquire load of read_ orders the consumer's last reads before this overwrite. Example:
    // capacity 1024, written 1500 and read 1000 leave room for 524 frames.
    if (frames > capacity_ - static_cast<std::size_t>(written - read))
        return false;
    const std::size_t start = static_cast<std::size_t>(written) & (capacity_ - 1);
    const std::size_t first = std::min(frames, capacity_ - start);
    std::memcpy(samples_.get() + start * channels_, interleaved, first * channels_ * sizeof(float));
    // The wrapped remainder goes to the start of storage; it is a copy of zero bytes when nothing
    // wraps.
    std::memcpy(samples_.get(), interleaved + first * channels_,
                (frames - first) * channels_ * sizeof(float));
    written_.store(written + frames, std::memory_order_release);
    return true;
}

FrameRing::Span FrameRing::readable() const noexcept {
    const std::uint64_t read = read_.load(std::memory_order_relaxed);
    const std::uint64_t written = written_.load(std::memory_order_acquire);
    const std::size_t start = static_cast<std::size_t>(read) & (capacity_ - 1);
    // Stops at the end of storage, so a wrapped fill takes two readable() and release() rounds.
    const std::size_t frames = std::min(static_cast<std::size_t>(written - read), capacity_ - start);
    return {samples_.get() + start * channels_, frames};
}

void FrameRing::release(std::size_t frames) noexcept {
    read_.store(read_.load(std::memory_order_relaxed) + frames, std::memory_order_release);
}

std::size_t FrameRing::queuedFrames() const noexcept {
    const std::uint64_t read = read_.load(std::memory_order_acquire);
    return static_cast<std::size_t>(written_.load(std::memory_order_acquire) - read);
}

} // namespace tolvane
