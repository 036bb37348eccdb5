#pragma once

#include <algorithm>
#include <vector>

namespace tolvane {

/** The level histories of the deck: a fixed number of levels, oldest first. */
namespace LevelHistory {

/** `history` with its oldest level dropped and `level` added, so its length stays. */
inline std::vector<float> advanced(std::vector<float> history, float level) {
    if (history.empty())
        return history;
    std::shift_left(history.begin(), history.end(), 1);
    history.back() = level;
    return history;
}

} // namespace LevelHistory
} // namespace tolvane
