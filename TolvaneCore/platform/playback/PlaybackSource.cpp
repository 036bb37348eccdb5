/*
 * Turns PcmReader's per-channel reads into interleaved frames. read() grows one scratch buffer per
 * channel to the request, hands their pointers to the reader, then interleaves what came back.
 */
#include "platform/playback/PlaybackSource.h"

#include <algorithm>

namespace tolvane {

PlaybackSource::PlaybackSource(const std::filesystem::path& file)
    : reader_(file), planar_(static_cast<std::size_t>(std::max<std::int64_t>(reader_.facts().channels, 0))) {
    // !(rate > 0) also turns away a NaN rate.
    if (planar_.empty() || !(reader_.facts().sampleRate > 0))
        throw AudioFileError(file.filename().string() + " holds no playable audio");
}

std::int64_t PlaybackSource::read(float* interleaved, std::int64_t frames) {
    if (frames <= 0)
        return 0;
    const auto size = static_cast<std::size_t>(frames);
    pointers_.clear();
    for (auto& channel : planar_) {
        // Buffers only grow, so later reads of the same size allocate nothing.
        if (channel.size() < size)
            channel.resize(size);
        pointers_.push_back(channel.data());
    }
    const std::int64_t got = reader_.read(pointers_.data(), frames);
    const std::size_t channels = planar_.size();
    // Frame f of channel c goes to f × channels + c: in stereo, frame 3 of the right channel goes
    // to index 7.
    for (std::size_t channel = 0; channel < channels; ++channel)
        for (std::int64_t frame = 0; frame < got; ++frame)
            interleaved[static_cast<std::size_t>(frame) * channels + channel] =
                planar_[channel][static_cast<std::size_t>(frame)];
    return got;
}

void PlaybackSource::seek(std::int64_t frame) {
    // Frames out of range are held between 0 and the file's frame count, which reads as the end.
    reader_.seek(std::clamp<std::int64_t>(frame, 0, reader_.facts().frames));
}

} // namespace tolvane
