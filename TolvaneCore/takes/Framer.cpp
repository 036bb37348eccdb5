/*
 * Splits a run of frames at period boundaries, carrying a partly filled period between calls in
 * fill.
 */
#include "takes/Framer.h"

#include <algorithm>

namespace tolvane {

std::vector<Framer::Piece> Framer::split(std::int64_t n) {
    std::vector<Piece> pieces;
    for (std::int64_t pos = 0; pos < n;) {
        // Period 10, fill 7, n 5: pieces of 3, which completes, then 2.
        const auto take = std::min(n - pos, period - fill);
        const auto end = fill + take;
        const bool completes = end == period;
        pieces.push_back({pos, take, completes});
        fill = completes ? 0 : end;
        pos += take;
    }
    return pieces;
}

} // namespace tolvane
