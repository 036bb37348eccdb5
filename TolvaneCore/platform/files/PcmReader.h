#pragma once

#include "platform/files/AudioFileError.h"
#include "support/UniqueFd.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

struct sf_private_tag;

namespace tolvane {

/**
    Reads an audio file that libsndfile knows (the CAF and WAV takes, FLAC copies) front to back as
    32-bit float samples, one buffer per channel, with its header facts known before the first read.
    Integer samples come normalised to [−1, 1); float files pass their samples unchanged.

    The file is read in large pieces through a buffer of the reader's own, not in the few kilobytes
    libsndfile asks for at a time. Only regular files are opened: a pipe or a device with an audio
    extension is refused instead of blocking the reader. A file that is still being written reads up
    to the length its header gave when it was opened.

    One thread at a time; not copyable. Errors are AudioFileError.
*/
class PcmReader {
public:
    struct Facts {
        double sampleRate = 0;
        std::int64_t channels = 0;
        std::int64_t frames = 0; ///< as the header gives it before reading
        /**
            The header gives no frames, yet bytes follow where the samples begin: a header that was
            never brought up to date, whose reads would end at once. A file that is really empty
            has nothing there.
        */
        bool lengthUnknown = false;

        /** frames ÷ sampleRate; 0 without a rate. */
        double seconds() const;
    };

    /** Throws AudioFileError when the file is missing, not a regular file or not audio. */
    explicit PcmReader(const std::filesystem::path& path);
    /**
        A second reader of the file `other` has open, with a position of its own, so that two
        threads can decode different parts of one file. Its facts are read afresh and may show
        more frames when the file has grown. Throws AudioFileError.
    */
    static std::unique_ptr<PcmReader> another(const PcmReader& other);
    ~PcmReader();
    PcmReader(const PcmReader&) = delete;
    PcmReader& operator=(const PcmReader&) = delete;

    /** The header facts of `path`, without reading a sample; nothing when it cannot be opened as audio. */
    static std::optional<Facts> probe(const std::filesystem::path& path) noexcept;

    const Facts& facts() const { return facts_; }

    /**
        Reads up to `frames` frames into `channels` (`facts().channels` buffers, each with room for
        `frames`). Returns the frames read: fewer at the end of the data, 0 once it is reached.
        Throws AudioFileError when the system fails to read the file.
    */
    std::int64_t read(float* const* channels, std::int64_t frames);
    /** Moves to `frame` from the start; the next read begins there. Throws AudioFileError. */
    void seek(std::int64_t frame);
    /** The frame the next read begins at. */
    std::int64_t position() const { return position_; }

    struct Source; ///< the descriptor and read-ahead buffer behind libsndfile's reads

private:
    PcmReader(const std::filesystem::path& path, UniqueFd fd);

    std::filesystem::path path_;
    std::unique_ptr<Source> source_;
    sf_private_tag* file_ = nullptr;
    Facts facts_;
    std::int64_t position_ = 0;
    std::vector<float> interleaved_;
};

} // namespace tolvane
