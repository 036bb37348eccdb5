#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>

namespace tolvane::bench {

inline constexpr int standInRate = 48000;

/**
    Writes a 48 kHz stereo take as 24-bit CAF, as the recorder writes takes, lasting `seconds`;
    `frame` fills the two samples of each frame from its index. Exits when the file cannot be written.
*/
void writeStandInTake(const std::filesystem::path& path, double seconds,
                      const std::function<void(std::int64_t index, float* frame)>& frame);

} // namespace tolvane::bench
