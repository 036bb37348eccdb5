#pragma once

#include <cstdint>
#include <vector>

namespace tolvane {

/**
    Cuts a stream that arrives in runs of any length at fixed period boundaries: the loudness meter's
    100 ms steps and the take scan's 10 ms blocks. A plain value; a period begun in one run is
    finished by the first piece of the next.
*/
struct Framer {
    struct Piece {
        std::int64_t offset = 0; ///< first frame of the piece within the run that was split
        std::int64_t count = 0;  ///< at least 1
        bool completes = false;  ///< the piece finishes the current period

        bool operator==(const Piece&) const = default;
    };

    std::int64_t period = 1; ///< frames per period, at least 1
    std::int64_t fill = 0;   ///< frames of the unfinished period already seen, below `period`

    /** The pieces of a run of n frames, in order; none for n < 1. Advances `fill`. */
    std::vector<Piece> split(std::int64_t n);
};

} // namespace tolvane
