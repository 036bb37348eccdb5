#pragma once

#include "platform/files/AudioWriteError.h"
#include "platform/media/M4aMuxer.h"
#include "support/UniqueFd.h"

#include <filesystem>
#include <memory>

struct AVFormatContext;
struct AVPacket;

namespace tolvane {

class AvFileIo;

/** An M4aMuxer's work through FFmpeg's `ipod` muxer; M4aMuxer says what it does. */
class FfmpegMuxer final : public M4aMuxer::Engine {
public:
    /** `stream` describes the encoder's stream. Throws AudioWriteError (`create`, `format`). */
    FfmpegMuxer(const std::filesystem::path& path, const AVCodecContext& stream);
    ~FfmpegMuxer() override;
    FfmpegMuxer(const FfmpegMuxer&) = delete;
    FfmpegMuxer& operator=(const FfmpegMuxer&) = delete;

    void write(const M4aEncoder::Packet& packet) override;
    void finish() override;

private:
    [[noreturn]] void fail(AudioWriteError::Step step, int status) const;

    UniqueFd fd_;
    std::unique_ptr<AvFileIo> io_;
    AVFormatContext* format_ = nullptr;
    AVPacket* packet_ = nullptr;
    int timeBaseRate_ = 0; ///< the encoder's frames per second, the unit of packet times
};

} // namespace tolvane
