#pragma once

#include "platform/files/CopyWriter.h"
#include "support/UniqueFd.h"

#include <filesystem>
#include <memory>
#include <vector>

struct sf_private_tag;

namespace tolvane {

/**
    A copy as 24-bit WAV or 24-bit FLAC, written through libsndfile. Unlike the take writer it has
    no thread and no ring: the caller's thread encodes and writes each call as it comes.
*/
class SoundFileCopyWriter final : public CopyWriter {
public:
    enum class Container { wav, flac };

    /** Creates the file at `path`, which must not exist yet. Throws Error (`create`). */
    SoundFileCopyWriter(const std::filesystem::path& path, Container container, int channels,
                        double sampleRate);
    ~SoundFileCopyWriter() override;

    void write(const float* const* channels, std::int64_t frames) override;
    void finish() override;

    struct Sink; ///< the descriptor behind libsndfile's writes, and the errno of the first that failed

private:
    std::string failure() const;

    std::unique_ptr<Sink> sink_;
    sf_private_tag* file_ = nullptr;
    int channels_ = 0;
    std::vector<float> interleaved_;
};

} // namespace tolvane
