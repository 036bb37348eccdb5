#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

namespace tolvane {

/**
    Writes one copy of a take in a delivery format, fed with 32-bit float samples one buffer per
    channel, synchronously on the caller's thread. Samples beyond full scale are clipped wherever the
    format stores integers. The file is created new (a file already at the path is never opened,
    let alone emptied) and is complete only after finish(); a writer ended without it leaves a file
    that is not, which its owner removes.

    One owner, one thread. Errors are CopyWriter::Error.
*/
class CopyWriter {
public:
    /** The copy could not be written; `step` says where, what() says why in the system's or library's words.
     */
    class Error : public std::runtime_error {
    public:
        enum class Step {
            create, ///< the file could not be created
            format, ///< the format cannot take this rate or channel count, or its encoder is missing
            write,  ///< encoding or writing samples failed
            finish  ///< the file could not be completed or flushed to disk
        };
        Error(Step step, const std::string& why) : std::runtime_error(why), step(step) {}
        Step step;
    };

    virtual ~CopyWriter() = default;
    CopyWriter() = default;
    CopyWriter(const CopyWriter&) = delete;
    CopyWriter& operator=(const CopyWriter&) = delete;

    /** Appends `frames` frames, one buffer per channel. Throws Error (`write`). */
    virtual void write(const float* const* channels, std::int64_t frames) = 0;
    /**
        Writes what the encoder still holds and the final header, flushes the file to disk and
        closes it. Throws Error (`write` or `finish`). Call once.
    */
    virtual void finish() = 0;
};

} // namespace tolvane
