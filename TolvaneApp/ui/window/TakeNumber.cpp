/*
 * Gives the deck's take number by finding the playing take's url in the newest-first list.
 */
#include "ui/window/TakeNumber.h"

#include <algorithm>

namespace tolvane {

int takeNumber(const std::vector<Take>& takes, const std::optional<Take>& playing) {
    const int count = static_cast<int>(takes.size());
    if (!playing)
        return count + 1;
    const auto found =
        std::find_if(takes.begin(), takes.end(), [&](const Take& take) { return take.url == playing->url; });
    if (found == takes.end())
        return count + 1;
    // Example: with three takes, a match at index 0 (the newest) gives 3, and a match at index 2
    // gives 1.
    return count - static_cast<int>(found - takes.begin());
}

} // namespace tolvane
