/*
 * Forwards every call to an Engine that the media module builds for the codec. Loading that module
 * on the first encoder is where ModuleError can arise.
 */
#include "platform/media/M4aEncoder.h"

#include "platform/media/MediaModule.h"

namespace tolvane {

M4aEncoder::M4aEncoder(Codec codec, int channels, double sampleRate)
    : engine_(MediaModule::library().encoder(codec, channels, sampleRate)) {}

M4aEncoder::~M4aEncoder() = default;

std::int64_t M4aEncoder::frameSize() const {
    return engine_->frameSize();
}

void M4aEncoder::encode(const float* const* channels, std::int64_t frames, std::vector<Packet>& packets) {
    engine_->encode(channels, frames, packets);
}

void M4aEncoder::flush(std::vector<Packet>& packets) {
    engine_->flush(packets);
}

const AVCodecContext& M4aEncoder::stream() const {
    return engine_->stream();
}

} // namespace tolvane
