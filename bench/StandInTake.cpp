/*
 * Writes a stereo test take through libsndfile one chunk at a time, asking the caller's callback
 * for the two interleaved samples of each frame; a failure to open or to write ends the process.
 */
#include "StandInTake.h"

#include <sndfile.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace tolvane::bench {

void writeStandInTake(const std::filesystem::path& path, double seconds,
                      const std::function<void(std::int64_t index, float* frame)>& frame) {
    constexpr sf_count_t chunk = 65536;
    SF_INFO info{};
    info.samplerate = standInRate;
    info.channels = 2;
    info.format = SF_FORMAT_CAF | SF_FORMAT_PCM_24;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (file == nullptr) {
        std::fprintf(stderr, "cannot write %s: %s\n", path.c_str(), sf_strerror(nullptr));
        std::exit(1);
    }
    // With clipping on, float samples beyond −1..1 are clamped when converted to 24-bit integers
    // rather than wrapping around.
    sf_command(file, SFC_SET_CLIPPING, nullptr, SF_TRUE);
    // The frame count is truncated: 1.5 s gives 72000 frames, written as a chunk of 65536 and then
    // one of 6464.
    const auto frames = static_cast<sf_count_t>(seconds * standInRate);
    // Holds one chunk of interleaved left and right samples, two floats for each frame.
    std::vector<float> buffer(static_cast<std::size_t>(chunk * 2));
    for (sf_count_t at = 0; at < frames; at += chunk) {
        const auto n = std::min(chunk, frames - at);
        for (sf_count_t i = 0; i < n; ++i)
            frame(at + i, buffer.data() + 2 * i);
        if (sf_writef_float(file, buffer.data(), n) != n) {
            std::fprintf(stderr, "cannot write %s: %s\n", path.c_str(), sf_strerror(file));
            std::exit(1);
        }
    }
    sf_close(file);
}

} // namespace tolvane::bench
