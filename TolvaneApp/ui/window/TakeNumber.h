#pragma once

#include "takes/Take.h"

#include <optional>
#include <vector>

namespace tolvane {

/**
    The number the deck's label shows: with nothing on the deck the number the next take will get
    (one more than there are); with a take on the deck its place counted from the oldest, which is
    1, found by file among `takes` (newest first). A take on the deck that is no longer listed
    counts as the next one. Pure.
*/
int takeNumber(const std::vector<Take>& takes, const std::optional<Take>& playing);

} // namespace tolvane
