#pragma once

#include "platform/files/AudioWriteError.h"
#include "platform/media/M4aEncoder.h"

#include <filesystem>
#include <memory>

namespace tolvane {

/**
    Writes the packets of one M4aEncoder stream into an MPEG-4 audio file (.m4a), through FFmpeg's
    `ipod` muxer: the sample table and, for AAC, the edit list that hides the encoder's priming go
    into the header at the end.

    Packets must come in order of their times. FFmpeg does the work in the media module, loaded on
    first use (MediaModule); a missing module throws ModuleError. One thread at a time; not
    copyable. Errors are AudioWriteError.
*/
class M4aMuxer {
public:
    /** What the media module does behind a muxer; the members below say what each does. */
    class Engine {
    public:
        virtual ~Engine() = default;
        virtual void write(const M4aEncoder::Packet& packet) = 0;
        virtual void finish() = 0;
    };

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
    std::unique_ptr<Engine> engine_;
};

} // namespace tolvane
