#pragma once

#include "platform/files/AudioWriteError.h"
#include "platform/media/M4aEncoder.h"
#include "support/UniqueFd.h"

#include <filesystem>
#include <memory>

struct AVFormatContext;
struct AVPacket;

namespace tolvane {

class AvFileIo;

/**
    Writes the packets of one M4aEncoder stream into an MPEG-4 audio file (.m4a), through FFmpeg's
    `ipod` muxer: the sample table and, for AAC, the edit list that hides the encoder's priming go
    into the header at the end.

    Packets must come in order of their times. One thread at a time; not copyable. Errors are
    AudioWriteError.
*/
class M4aMuxer {
public:
    /**
        Creates the file at `path`, which must not exist yet, for the stream `encoder` makes.
        Throws AudioWriteError (`create`, or `format` when the muxer refuses the stream).
    */
    M4aMuxer(const std::filesystem::path& path, const M4aEncoder& encoder);
    ~M4aMuxer();
    M4aMuxer(const M4aMuxer&) = delete;
    M4aMuxer& operator=(const M4aMuxer&) = delete;

    /** Throws AudioWriteError (`write`). */
    void write(const M4aEncoder::Packet& packet);
    /** Writes the header, flushes the file to disk and closes it. Throws AudioWriteError (`finish`). */
    void finish();

private:
    [[noreturn]] void fail(AudioWriteError::Step step, int status) const;

    UniqueFd fd_;
    std::unique_ptr<AvFileIo> io_;
    AVFormatContext* format_ = nullptr;
    AVPacket* packet_ = nullptr;
    int timeBaseRate_ = 0; ///< the encoder's frames per second, the unit of packet times
};

} // namespace tolvane
