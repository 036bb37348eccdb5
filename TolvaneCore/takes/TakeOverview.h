#pragma once

#include <cstdint>
#include <vector>

namespace tolvane {

/** The shape of a whole take: the peak of each slice, the slices that clip and the clipped samples. */
struct TakeOverview {
    std::vector<float> peaks;        ///< linear, one per slice
    std::vector<std::int64_t> clips; ///< indices of slices holding a clipped sample, ascending
    std::int64_t clippedSamples = 0;

    bool operator==(const TakeOverview&) const = default;
};

} // namespace tolvane
