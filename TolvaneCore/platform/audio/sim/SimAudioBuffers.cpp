/*
 * Builds one zeroed, interleaved float vector of frames × channels samples per stream, plus an
 * AudioBufferList entry that points at each one. sample() and setFrame() write through
 * bounds-checked indices into the same storage the list reads. Moving a vector keeps its heap
 * block, so the list's pointers stay valid when samples_ grows or the object is moved.
 */
#include "platform/audio/sim/SimAudioBuffers.h"

#include <stdexcept>

namespace tolvane {

SimAudioBuffers::SimAudioBuffers(const std::vector<std::uint32_t>& streamChannels, std::size_t frames)
    : frames_(frames), channels_(streamChannels) {
    // Checked before any buffer is added, so list_.count never passes the list's capacity.
    if (streamChannels.size() > AudioBufferList::capacity)
        throw std::invalid_argument("more streams than a buffer list holds");
    for (const auto channels : streamChannels) {
        samples_.emplace_back(frames * channels, 0.0f);
        auto& buffer = list_.buffers[list_.count++];
        buffer.channels = channels;
        buffer.byteSize = static_cast<std::uint32_t>(samples_.back().size() * sizeof(float));
        buffer.data = samples_.back().data();
    }
}

float& SimAudioBuffers::sample(std::size_t stream, std::size_t frame, std::size_t channel) {
    const auto channels = channels_.at(stream);
    if (channel >= channels || frame >= frames_)
        throw std::out_of_range("no such sample");
    // Interleaved layout: in a stereo stream, frame 3 channel 1 is element 3 × 2 + 1 = 7.
    return samples_.at(stream)[frame * channels + channel];
}

void SimAudioBuffers::setFrame(std::size_t frame, float value) {
    for (std::size_t s = 0; s < samples_.size(); ++s)
        for (std::uint32_t c = 0; c < channels_[s]; ++c)
            sample(s, frame, c) = value;
}

} // namespace tolvane
