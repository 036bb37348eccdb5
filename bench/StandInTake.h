#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>

namespace tolvane::bench {

inline constexpr int standInRate = 48000;

/** White noise from −1 to 1 that repeats from run to run: an xorshift generator and its seed. */
class StandInNoise {
public:
    explicit StandInNoise(std::uint32_t seed) : state_(seed) {}

    double next() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        return static_cast<double>(state_) / 4294967296.0 * 2 - 1;
    }

private:
    std::uint32_t state_;
};

/**
    Writes a 48 kHz stereo take as 24-bit CAF, as the recorder writes takes, lasting `seconds`;
    `frame` fills the two samples of each frame from its index. Exits when the file cannot be written.
*/
void writeStandInTake(const std::filesystem::path& path, double seconds,
                      const std::function<void(std::int64_t index, float* frame)>& frame);

} // namespace tolvane::bench
