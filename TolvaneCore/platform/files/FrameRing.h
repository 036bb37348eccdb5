#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace tolvane {

/**
    A fixed ring of interleaved 32-bit float frames between exactly one producer thread and one
    consumer thread, without locks. Its storage is allocated, and touched, when it is made, so the
    producer may be a real-time audio thread: push() never allocates, blocks or waits.

    The producer calls push(); the consumer calls readable() and release(); queuedFrames() may be
    read from any thread. Not copyable.
*/
class FrameRing {
public:
    /** Holds at least `minimumFrames` frames of `channels` samples (rounded up to a power of two). */
    FrameRing(std::size_t channels, std::size_t minimumFrames);
    FrameRing(const FrameRing&) = delete;
    FrameRing& operator=(const FrameRing&) = delete;

    /** Producer: queues all `frames` frames, or none of them when they do not fit. */
    bool push(const float* interleaved, std::size_t frames) noexcept;

    /** Consumer: the oldest queued frames that lie in one piece of memory. */
    struct Span {
        const float* samples = nullptr;
        std::size_t frames = 0;
    };
    Span readable() const noexcept;
    /** Consumer: hands the first `frames` queued frames back to the producer. */
    void release(std::size_t frames) noexcept;

    std::size_t queuedFrames() const noexcept;
    std::size_t capacityFrames() const noexcept { return capacity_; }
    std::size_t channels() const noexcept { return channels_; }

private:
    std::size_t channels_;
    std::size_t capacity_;
    std::unique_ptr<float[]> samples_;
    // Frame counters that only grow; their difference is the fill. Each sits on its own cache line
    // so the two threads do not fight over one.
    alignas(64) std::atomic<std::uint64_t> written_{0};
    alignas(64) std::atomic<std::uint64_t> read_{0};
};

} // namespace tolvane
