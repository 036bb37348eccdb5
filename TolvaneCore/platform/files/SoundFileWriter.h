#pragma once

#include "platform/files/CopyWriter.h"
#include "support/UniqueFd.h"

#include <filesystem>
#include <memory>
#include <vector>

struct sf_private_tag;

namespace tolvane {

/**
    Writes an audio file through libsndfile, synchronously on the caller's thread: 24-bit WAV and
    24-bit FLAC copies of takes, fed with float samples (clipped at full scale), and the 16-bit CAF of
    sample takes, fed with 16-bit samples stored exactly as given. Unlike the take writer it has no
    thread and no ring: each call is encoded and written as it comes.

    One owner, one thread; not copyable. Errors are AudioWriteError. Ended without finish(), it closes
    the file as far as it was written and says nothing.
*/
class SoundFileWriter final : public CopyWriter {
public:
    enum class Format { wav24, flac24, caf16 };
    /** What becomes of a file already at the path. */
    enum class Existing { refuse, replace };

    /** Creates the file at `path`. Throws AudioWriteError (`create`). */
    SoundFileWriter(const std::filesystem::path& path, Format format, int channels, double sampleRate,
                    Existing existing = Existing::refuse);
    ~SoundFileWriter() override;

    /** Appends float frames, one buffer per channel. */
    void write(const float* const* channels, std::int64_t frames) override;
    /** Appends interleaved 16-bit frames. Throws AudioWriteError (`write`). */
    void write(const std::int16_t* interleaved, std::int64_t frames);
    void finish() override;

    struct Sink; ///< the descriptor behind libsndfile's writes, and the errno of the first that failed

private:
    void check(std::int64_t written, std::int64_t frames);
    std::string failure() const;

    std::unique_ptr<Sink> sink_;
    sf_private_tag* file_ = nullptr;
    int channels_ = 0;
    std::vector<float> interleaved_;
};

} // namespace tolvane
