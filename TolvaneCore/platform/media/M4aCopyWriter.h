#pragma once

#include "platform/files/CopyWriter.h"
#include "platform/media/M4aEncoder.h"
#include "platform/media/M4aMuxer.h"

#include <filesystem>
#include <vector>

namespace tolvane {

/** A copy as Apple Lossless or AAC in an MPEG-4 audio file, encoded and written on the caller's thread. */
class M4aCopyWriter final : public CopyWriter {
public:
    /**
        Creates the file at `path`, which must not exist yet. Throws AudioWriteError: `format` before
        any file is made when the codec cannot take the rate or channel count, else `create`.
    */
    M4aCopyWriter(const std::filesystem::path& path, M4aEncoder::Codec codec, int channels,
                  double sampleRate);

    void write(const float* const* channels, std::int64_t frames) override;
    void finish() override;

private:
    void drain();

    M4aEncoder encoder_;
    M4aMuxer muxer_;
    std::vector<M4aEncoder::Packet> packets_;
};

} // namespace tolvane
