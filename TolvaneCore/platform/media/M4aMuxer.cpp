/*
 * Hands each packet, and then finish(), to an Engine that the media module builds from the
 * encoder's stream description.
 */
#include "platform/media/M4aMuxer.h"

#include "platform/media/MediaModule.h"

namespace tolvane {

M4aMuxer::M4aMuxer(const std::filesystem::path& path, const M4aEncoder& encoder)
    : engine_(MediaModule::library().muxer(path, encoder.stream())) {}

M4aMuxer::~M4aMuxer() = default;

void M4aMuxer::write(const M4aEncoder::Packet& packet) {
    engine_->write(packet);
}

void M4aMuxer::finish() {
    engine_->finish();
}

} // namespace tolvane
