#pragma once

#include "platform/audio/AudioBufferList.h"

#include <atomic>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace tolvane {

class AudioSystem;
class TakeFileWriter;

/**
    The real-time side of a Capture, private to the capture engine: the channel map, the scratch
    chunk and the counters that the device's I/O thread keeps. Everything the I/O thread needs is
    allocated when the state is made; handleInput() never allocates, locks or blocks.

    Threads: handleInput() on the I/O thread only; the counters may be read from any thread; the
    peak takers reset peaks from the owner's thread; `file` is set before the I/O procedure exists
    and cleared only after it is gone.
*/
class IOState {
public:
    /** The most frames handed to the take file at once; larger callbacks are split into chunks. */
    static constexpr std::int64_t chunkFrames = 16384;

    /**
        `streamChannels` are the channel counts of the device's input streams in order; `channels`
        the 1-based selection counted over all of them (already checked to lie in range). The host
        clock is read from `audio`.
    */
    IOState(AudioSystem& audio, const std::vector<std::uint32_t>& streamChannels,
            const std::vector<int>& channels);
    IOState(const IOState&) = delete;
    IOState& operator=(const IOState&) = delete;

    /** One I/O callback: copies, writes and measures what the device delivered. */
    void handleInput(const AudioBufferList& input, const AudioTimeStamp& inputTime) noexcept;
    /** The I/O procedure itself, with the state as its context. */
    static void ioProc(void* state, const AudioBufferList& input, const AudioTimeStamp& inputTime);

    /** A 32-bit float kept as its bit pattern, raised by the I/O thread and taken by readers. */
    class Peak {
    public:
        float load() const noexcept { return std::bit_cast<float>(bits_.load(std::memory_order_relaxed)); }
        /** I/O thread only: a load, a comparison and a store. */
        void raise(float value) noexcept {
            if (value > load())
                bits_.store(std::bit_cast<std::uint32_t>(value), std::memory_order_relaxed);
        }
        float take() noexcept { return std::bit_cast<float>(bits_.exchange(0, std::memory_order_relaxed)); }

    private:
        std::atomic<std::uint32_t> bits_{0};
    };

    std::atomic<std::int64_t> frames{0};
    std::atomic<std::int64_t> framesBeforeLast{0};
    std::atomic<std::int64_t> discontinuities{0};
    std::atomic<std::int64_t> lostFrames{0};
    std::atomic<std::int64_t> overflowFrames{0}; ///< no source on this platform; stays 0
    std::atomic<std::uint64_t> firstHostTime{0};
    std::atomic<std::uint64_t> lastHostTime{0};
    Peak topPeak;
    Peak blockPeak;
    Peak leftPeak;
    Peak rightPeak;
    std::atomic<std::int64_t> writeErrors{0};
    std::atomic<std::int64_t> droppedCallbacks{0};
    std::atomic<bool> clockChecked{false};
    std::atomic<std::int64_t> crossings{0};
    std::atomic<std::int64_t> gapSum{0};
    std::atomic<std::int64_t> gapSquareSum{0};
    TakeFileWriter* file = nullptr;

    int outChannels() const { return outChannels_; }
    int firstBufferChannels() const { return firstBufferChannels_; }
    /** Where a selected channel is read from: its stream, that stream's stride, its place inside it. */
    std::size_t sourceBuffer(int i) const { return sourceBuffer_[i]; }
    std::size_t sourceStride(int i) const { return sourceStride_[i]; }
    std::size_t sourceOffset(int i) const { return sourceOffset_[i]; }

    /** The steady-tone test over the crossings counted so far. */
    bool steadyTone() const;

private:
    /**
        `frames` frames from `start` of the selected channels, interleaved: the device's own
        samples when they are laid out so already, else a copy in the scratch chunk.
    */
    const float* gather(const AudioBuffer* buffers, std::size_t start, std::size_t frames) noexcept;
    void consume(const float* chunk, std::int64_t frames) noexcept;
    void trackTone(const float* chunk, std::int64_t frames) noexcept;
    void raisePeaks(const float* chunk, std::int64_t frames) noexcept;

    AudioSystem* audio_;
    int outChannels_ = 0;
    int firstBufferChannels_ = 0;
    std::unique_ptr<std::size_t[]> sourceBuffer_;
    std::unique_ptr<std::size_t[]> sourceStride_;
    std::unique_ptr<std::size_t[]> sourceOffset_;
    bool wholeStream_ = false;
    std::unique_ptr<float[]> scratch_; ///< none when the device's samples serve as they are
    double expectedSampleTime_ = -1;
    bool wasNegative_ = false;
    std::int64_t framesSinceCrossing_ = -1;
};

} // namespace tolvane
