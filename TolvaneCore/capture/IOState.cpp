#include "capture/IOState.h"

#include "platform/audio/AudioSystem.h"
#include "platform/files/TakeFileWriter.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tolvane {
namespace {

// The band a signal must pass through upwards to count as a crossing.
constexpr float crossingBand = 0.001f;
// Counting pauses after this many frames without a crossing: no tone is that slow.
constexpr std::int64_t longestGap = 1'000'000;
constexpr std::int64_t fewestCrossings = 100;
constexpr double steadyDeviation = 0.05;

/** The larger of the two; a NaN sample never wins, so a peak stays a number. */
inline float louder(float peak, float sample) {
    const float magnitude = std::fabs(sample);
    return magnitude > peak ? magnitude : peak;
}

} // namespace

IOState::IOState(AudioSystem& audio, const std::vector<std::uint32_t>& streamChannels,
                 const std::vector<int>& channels)
    : audio_(&audio), outChannels_(static_cast<int>(channels.size())),
      firstBufferChannels_(streamChannels.empty() ? 0 : static_cast<int>(streamChannels.front())),
      sourceBuffer_(std::make_unique<std::size_t[]>(channels.size())),
      sourceStride_(std::make_unique<std::size_t[]>(channels.size())),
      sourceOffset_(std::make_unique<std::size_t[]>(channels.size())),
      scratch_(std::make_unique<float[]>(chunkFrames * channels.size())) {
    for (std::size_t i = 0; i < channels.size() && !streamChannels.empty(); ++i) {
        std::int64_t index = channels[i] - 1;
        std::size_t stream = 0;
        while (stream + 1 < streamChannels.size() && index >= std::int64_t{streamChannels[stream]})
            index -= streamChannels[stream++];
        sourceBuffer_[i] = stream;
        sourceStride_[i] = static_cast<std::size_t>(streamChannels[stream]);
        sourceOffset_[i] = static_cast<std::size_t>(index);
    }
}

void IOState::ioProc(void* state, const AudioBufferList& input, const AudioTimeStamp& inputTime) {
    static_cast<IOState*>(state)->handleInput(input, inputTime);
}

void IOState::handleInput(const AudioBufferList& input, const AudioTimeStamp& inputTime) noexcept {
    const std::size_t bufferCount = std::min<std::size_t>(input.count, AudioBufferList::capacity);
    const AudioBuffer* buffers = input.buffers;
    if (bufferCount == 0 || firstBufferChannels_ < 1 || outChannels_ == 0)
        return;
    std::int64_t count = std::numeric_limits<std::int64_t>::max();
    for (int i = 0; i < outChannels_; ++i) {
        const std::size_t buffer = sourceBuffer_[i];
        if (buffer >= bufferCount || buffers[buffer].data == nullptr || sourceStride_[i] == 0) {
            droppedCallbacks.fetch_add(1, std::memory_order_relaxed);
            return;
        }
        const auto offered = buffers[buffer].byteSize / (sourceStride_[i] * sizeof(float));
        count = std::min(count, static_cast<std::int64_t>(offered));
    }
    if (count < 1)
        return;

    const auto out = static_cast<std::size_t>(outChannels_);
    for (std::int64_t start = 0; start < count; start += chunkFrames) {
        const std::int64_t frames = std::min(chunkFrames, count - start);
        for (std::size_t i = 0; i < out; ++i) {
            const std::size_t stride = sourceStride_[i];
            const float* source =
                buffers[sourceBuffer_[i]].data + static_cast<std::size_t>(start) * stride + sourceOffset_[i];
            float* target = scratch_.get() + i;
            for (std::int64_t k = 0; k < frames; ++k)
                target[k * out] = source[k * stride];
        }
        consume(frames);
    }

    if (inputTime.sampleTimeValid) {
        const double sampleTime = inputTime.sampleTime;
        clockChecked.store(true, std::memory_order_relaxed);
        if (expectedSampleTime_ >= 0 && std::fabs(sampleTime - expectedSampleTime_) >= 1.0) {
            discontinuities.fetch_add(1, std::memory_order_relaxed);
            // A backward jump is a discontinuity without lost frames.
            const double missing = std::clamp(std::trunc(sampleTime - expectedSampleTime_), 0.0, 0x1p62);
            lostFrames.fetch_add(static_cast<std::int64_t>(missing), std::memory_order_relaxed);
        }
        expectedSampleTime_ = sampleTime + static_cast<double>(count);
    }

    // Read after the writing, not taken from the time stamp.
    const std::uint64_t hostTime = audio_->hostTime();
    if (firstHostTime.load(std::memory_order_relaxed) == 0)
        firstHostTime.store(hostTime, std::memory_order_relaxed);
    lastHostTime.store(hostTime, std::memory_order_relaxed);
    const std::int64_t before = frames.load(std::memory_order_relaxed);
    framesBeforeLast.store(before, std::memory_order_relaxed);
    frames.store(before + count, std::memory_order_relaxed);
}

void IOState::consume(std::int64_t frames) noexcept {
    if (file != nullptr && !file->write(scratch_.get(), frames))
        writeErrors.fetch_add(1, std::memory_order_relaxed);
    trackTone(frames);
    raisePeaks(frames);
}

void IOState::trackTone(std::int64_t frames) noexcept {
    const float* sample = scratch_.get();
    for (std::int64_t k = 0; k < frames; ++k, sample += outChannels_) {
        bool counts = false;
        if (framesSinceCrossing_ >= 0) {
            if (framesSinceCrossing_ > longestGap) {
                framesSinceCrossing_ = -1;
            } else {
                ++framesSinceCrossing_;
                counts = framesSinceCrossing_ > 0;
            }
        }
        if (*sample < -crossingBand) {
            wasNegative_ = true;
        } else if (*sample > crossingBand && wasNegative_) {
            wasNegative_ = false;
            if (counts) {
                crossings.fetch_add(1, std::memory_order_relaxed);
                gapSum.fetch_add(framesSinceCrossing_, std::memory_order_relaxed);
                gapSquareSum.fetch_add(framesSinceCrossing_ * framesSinceCrossing_,
                                       std::memory_order_relaxed);
            }
            framesSinceCrossing_ = 0;
        }
    }
}

void IOState::raisePeaks(std::int64_t frames) noexcept {
    const auto out = static_cast<std::size_t>(outChannels_);
    const float* scratch = scratch_.get();
    float all = 0, left = 0, right = 0;
    for (std::int64_t k = 0; k < frames; ++k) {
        const float* frame = scratch + static_cast<std::size_t>(k) * out;
        left = louder(left, frame[0]);
        if (out >= 2)
            right = louder(right, frame[1]);
    }
    for (std::size_t i = 0; i < static_cast<std::size_t>(frames) * out; ++i)
        all = louder(all, scratch[i]);
    topPeak.raise(all);
    blockPeak.raise(all);
    leftPeak.raise(left);
    if (out >= 2)
        rightPeak.raise(right);
}

bool IOState::steadyTone() const {
    const std::int64_t count = crossings.load(std::memory_order_relaxed);
    if (count < fewestCrossings)
        return false;
    const double mean = static_cast<double>(gapSum.load(std::memory_order_relaxed)) / count;
    if (!(mean > 0))
        return false;
    const double meanSquare = static_cast<double>(gapSquareSum.load(std::memory_order_relaxed)) / count;
    const double deviation = std::sqrt(std::max(0.0, meanSquare - mean * mean));
    return deviation / mean < steadyDeviation;
}

} // namespace tolvane
