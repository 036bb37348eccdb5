/*
 * Feeds samples to an M4aEncoder and passes each packet it yields, in order, to an M4aMuxer
 * writing the file. packets_ only buffers between the two and is empty between calls.
 */
#include "platform/media/M4aCopyWriter.h"

namespace tolvane {

M4aCopyWriter::M4aCopyWriter(const std::filesystem::path& path, M4aEncoder::Codec codec, int channels,
                             double sampleRate)
    : encoder_(codec, channels, sampleRate), muxer_(path, encoder_) {}

void M4aCopyWriter::write(const float* const* channels, std::int64_t frames) {
    encoder_.encode(channels, frames, packets_);
    drain();
}

void M4aCopyWriter::finish() {
    encoder_.flush(packets_);
    drain();
    muxer_.finish();
}

void M4aCopyWriter::drain() {
    for (const auto& packet : packets_)
        muxer_.write(packet);
    packets_.clear();
}

} // namespace tolvane
