#pragma once

#include "platform/audio/AudioBufferList.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace tolvane {

/**
    Test-built input for SimAudioSystem::deliver(): one interleaved float buffer per stream, all
    of the same frame count, with a list that points into them. The list may be edited freely
    afterwards (fewer buffers, null data, other byte sizes) to build broken deliveries. Movable,
    not copyable, since the list points into the object's own storage.
*/
class SimAudioBuffers {
public:
    SimAudioBuffers(const std::vector<std::uint32_t>& streamChannels, std::size_t frames);
    SimAudioBuffers(SimAudioBuffers&&) noexcept = default;
    SimAudioBuffers& operator=(SimAudioBuffers&&) noexcept = default;
    SimAudioBuffers(const SimAudioBuffers&) = delete;
    SimAudioBuffers& operator=(const SimAudioBuffers&) = delete;

    std::size_t frames() const { return frames_; }
    /** The interleaved samples of one stream. */
    std::span<float> stream(std::size_t index) { return samples_.at(index); }
    float& sample(std::size_t stream, std::size_t frame, std::size_t channel);
    /** The same value in every channel of one frame of every stream. */
    void setFrame(std::size_t frame, float value);

    AudioBufferList& list() { return list_; }
    const AudioBufferList& list() const { return list_; }

private:
    std::size_t frames_;
    std::vector<std::uint32_t> channels_;
    std::vector<std::vector<float>> samples_;
    AudioBufferList list_;
};

} // namespace tolvane
