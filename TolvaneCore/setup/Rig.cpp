#include "setup/Rig.h"

namespace tolvane {

std::vector<std::int64_t> Rig::cableSteps() const {
    std::vector<std::int64_t> steps;
    // The last stop is the computer itself: no cable leaves it.
    for (std::size_t i = 0; i + 1 < path.size(); ++i)
        if (!path[i].already)
            steps.push_back(static_cast<std::int64_t>(i));
    return steps;
}

} // namespace tolvane
