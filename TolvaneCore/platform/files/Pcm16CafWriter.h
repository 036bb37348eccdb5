#pragma once

#include <cstdint>
#include <filesystem>
#include <stdexcept>

struct sf_private_tag;

namespace tolvane {

/**
    Writes a CAF file of 16-bit linear PCM in little-endian byte order, synchronously on the
    caller's thread, the samples stored exactly as given: the format of synthetic sample takes. Not
    for recording (TakeFileWriter keeps the audio thread off the disk) nor for exports.

    One owner, one thread. Not copyable; the destructor closes the file and ignores errors there.
*/
class Pcm16CafWriter {
public:
    /** The file could not be created or written; what() is the system's or libsndfile's words. */
    class Error : public std::runtime_error {
    public:
        using std::runtime_error::runtime_error;
    };

    /** Creates the file at `path`, or empties one that exists. Throws Error. */
    Pcm16CafWriter(const std::filesystem::path& path, int channels, int sampleRate);
    ~Pcm16CafWriter();
    Pcm16CafWriter(const Pcm16CafWriter&) = delete;
    Pcm16CafWriter& operator=(const Pcm16CafWriter&) = delete;

    /** Appends `frames` interleaved frames. Throws Error; the file then holds what was written before. */
    void write(const std::int16_t* interleaved, std::int64_t frames);
    /** Brings the header up to date and closes the file; throws Error when that fails. Idempotent. */
    void close();

private:
    int fd_ = -1; ///< ours; libsndfile only borrows it
    sf_private_tag* file_ = nullptr;
};

} // namespace tolvane
