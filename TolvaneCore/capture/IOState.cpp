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
// Independent maxima kept side by side while peaks are scanned: two vector registers' worth.
constexpr std::size_t lanes = 8;

/** The larger of the two; a NaN sample never wins, so a peak stays a number. */
inline float louder(float peak, float sample) {
    const float magnitude = std::fabs(sample);
    return magnitude > peak ? magnitude : peak;
}

/** Peaks end up in stored statistics, which hold finite numbers only: infinity is the loudest. */
inline float finite(float peak) {
    return std::min(peak, std::numeric_limits<float>::max());
}

} // namespace

IOState::IOState(AudioSystem& audio, const std::vector<std::uint32_t>& streamChannels,
                 const std::vector<int>& channels)
    : audio_(&audio), outChannels_(static_cast<int>(channels.size())),
      firstBufferChannels_(streamChannels.empty() ? 0 : static_cast<int>(streamChannels.front())),
      sourceBuffer_(std::make_unique<std::size_t[]>(channels.size())),
      sourceStride_(std::make_unique<std::size_t[]>(channels.size())),
      sourceOffset_(std::make_unique<std::size_t[]>(channels.size())) {
    for (std::size_t i = 0; i < channels.size() && !streamChannels.empty(); ++i) {
        std::int64_t index = channels[i] - 1;
        std::size_t stream = 0;
        while (stream + 1 < streamChannels.size() && index >= std::int64_t{streamChannels[stream]})
            index -= streamChannels[stream++];
        sourceBuffer_[i] = stream;
        sourceStride_[i] = static_cast<std::size_t>(streamChannels[stream]);
        sourceOffset_[i] = static_cast<std::size_t>(index);
    }
    // The common case, all channels of one stream in their own order, is one plain copy.
    wholeStream_ = outChannels_ > 0;
    for (std::size_t i = 0; i < channels.size() && wholeStream_; ++i)
        wholeStream_ = sourceBuffer_[i] == sourceBuffer_[0] && sourceStride_[i] == channels.size() &&
                       sourceOffset_[i] == i;
    // Only a selection that must be picked apart needs a copy.
    if (!wholeStream_)
        scratch_ = std::make_unique<float[]>(chunkFrames * channels.size());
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

    for (std::int64_t start = 0; start < count; start += chunkFrames) {
        const std::int64_t frames = std::min(chunkFrames, count - start);
        consume(gather(buffers, static_cast<std::size_t>(start), static_cast<std::size_t>(frames)), frames);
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

void IOState::consume(const float* chunk, std::int64_t frames) noexcept {
    if (file != nullptr && !file->write(chunk, frames))
        writeErrors.fetch_add(1, std::memory_order_relaxed);
    trackTone(chunk, frames);
    raisePeaks(chunk, frames);
}

const float* IOState::gather(const AudioBuffer* buffers, std::size_t start, std::size_t frames) noexcept {
    const auto out = static_cast<std::size_t>(outChannels_);
    if (wholeStream_)
        return buffers[sourceBuffer_[0]].data + start * out;
    for (std::size_t i = 0; i < out; ++i) {
        const std::size_t stride = sourceStride_[i];
        const float* source = buffers[sourceBuffer_[i]].data + start * stride + sourceOffset_[i];
        float* target = scratch_.get() + i;
        for (std::size_t k = 0; k < frames; ++k)
            target[k * out] = source[k * stride];
    }
    return scratch_.get();
}

void IOState::trackTone(const float* chunk, std::int64_t frames) noexcept {
    // Between two changes of state the gap counter only counts up, so the frames up to the next
    // change are skipped over in one step and only the frame of the change is looked at.
    const float* first = chunk;
    const auto out = static_cast<std::size_t>(outChannels_);
    std::int64_t counted = 0, sum = 0, squareSum = 0;
    for (std::int64_t k = 0; k < frames; ++k) {
        const std::int64_t from = k;
        if (wasNegative_)
            while (k < frames && !(first[k * out] > crossingBand))
                ++k;
        else
            while (k < frames && !(first[k * out] < -crossingBand))
                ++k;
        // The frames from..k−1 change nothing but the counter; frame k (if any) is a change.
        const std::int64_t quiet = k - from;
        if (framesSinceCrossing_ >= 0)
            framesSinceCrossing_ =
                quiet <= longestGap + 1 - framesSinceCrossing_ ? framesSinceCrossing_ + quiet : -1;
        if (k == frames)
            break;
        bool counts = false;
        if (framesSinceCrossing_ >= 0) {
            if (framesSinceCrossing_ > longestGap) {
                framesSinceCrossing_ = -1;
            } else {
                ++framesSinceCrossing_;
                counts = framesSinceCrossing_ > 0;
            }
        }
        if (!wasNegative_) {
            wasNegative_ = true;
            continue;
        }
        wasNegative_ = false;
        if (counts) {
            ++counted;
            sum += framesSinceCrossing_;
            squareSum += framesSinceCrossing_ * framesSinceCrossing_;
        }
        framesSinceCrossing_ = 0;
    }
    if (counted > 0) {
        crossings.fetch_add(counted, std::memory_order_relaxed);
        gapSum.fetch_add(sum, std::memory_order_relaxed);
        gapSquareSum.fetch_add(squareSum, std::memory_order_relaxed);
    }
}

void IOState::raisePeaks(const float* chunk, std::int64_t frames) noexcept {
    const auto out = static_cast<std::size_t>(outChannels_);
    const std::size_t samples = static_cast<std::size_t>(frames) * out;
    float all = 0, left = 0, right = 0;
    if (lanes % out == 0) {
        // Lane j always holds channel j mod out, so one pass over independent lanes, which the
        // compiler turns into vector maxima, gives every peak at once.
        float lane[lanes] = {};
        std::size_t i = 0;
        for (; i + lanes <= samples; i += lanes)
            for (std::size_t j = 0; j < lanes; ++j)
                lane[j] = louder(lane[j], chunk[i + j]);
        for (std::size_t j = 0; i + j < samples; ++j)
            lane[j] = louder(lane[j], chunk[i + j]);
        for (std::size_t j = 0; j < lanes; ++j) {
            all = louder(all, lane[j]);
            if (j % out == 0)
                left = louder(left, lane[j]);
            else if (j % out == 1)
                right = louder(right, lane[j]);
        }
    } else {
        for (std::size_t i = 0; i < samples; i += out) {
            left = louder(left, chunk[i]);
            right = louder(right, chunk[i + 1]);
        }
        for (std::size_t i = 0; i < samples; ++i)
            all = louder(all, chunk[i]);
    }
    topPeak.raise(finite(all));
    blockPeak.raise(finite(all));
    leftPeak.raise(finite(left));
    if (out >= 2)
        rightPeak.raise(finite(right));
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
