#pragma once

#include "platform/files/AudioWriteError.h"

#include <cstdint>

namespace tolvane {

/**
    Writes one copy of a take in a delivery format, fed with 32-bit float samples one buffer per
    channel, synchronously on the caller's thread. Samples beyond full scale are clipped wherever the
    format stores integers. The file is created new (a file already at the path is never opened,
    let alone emptied) and is complete only after finish(); a writer ended without it leaves a file
    that is not, which its owner removes.

    One owner, one thread. Errors are AudioWriteError.
*/
class CopyWriter {
public:
    virtual ~CopyWriter() = default;
    CopyWriter() = default;
    CopyWriter(const CopyWriter&) = delete;
    CopyWriter& operator=(const CopyWriter&) = delete;

    /** Appends `frames` frames, one buffer per channel. Throws AudioWriteError (`write`). */
    virtual void write(const float* const* channels, std::int64_t frames) = 0;
    /**
        Writes what the encoder still holds and the final header, flushes the file to disk and
        closes it. Throws AudioWriteError (`write` or `finish`). Call once.
    */
    virtual void finish() = 0;
};

} // namespace tolvane
