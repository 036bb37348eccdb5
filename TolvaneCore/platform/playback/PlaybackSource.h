#pragma once

#include "platform/files/PcmReader.h"

#include <cstdint>
#include <filesystem>
#include <vector>

namespace tolvane {

/**
    A file's samples the way a player hands them to its output: interleaved 32-bit floats, read
    front to back from any frame. Both players decode through it, so they play the same samples.
    One thread at a time; not copyable. Errors are AudioFileError.
*/
class PlaybackSource {
public:
    /** Throws AudioFileError when the file cannot be opened as audio. */
    explicit PlaybackSource(const std::filesystem::path& file);

    const PcmReader::Facts& facts() const { return reader_.facts(); }
    std::size_t channels() const { return planar_.size(); }

    /** Reads up to `frames` frames into `interleaved`; 0 at the end. Throws AudioFileError. */
    std::int64_t read(float* interleaved, std::int64_t frames);
    /** The next read begins at `frame`, held within the file. Throws AudioFileError. */
    void seek(std::int64_t frame);

private:
    PcmReader reader_;
    std::vector<std::vector<float>> planar_;
    std::vector<float*> pointers_;
};

} // namespace tolvane
