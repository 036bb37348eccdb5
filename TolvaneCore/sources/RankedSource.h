#pragma once

#include "sources/SourceObservation.h"

#include <cstdint>
#include <string>
#include <vector>

namespace tolvane {

/** One line of the source menu: an observation with its score and the reasons shown beside it. */
struct RankedSource {
    SourceObservation observation;
    std::int64_t score = 0;           ///< higher is better
    std::vector<std::string> reasons; ///< in the order they are shown

    bool operator==(const RankedSource&) const = default;
};

} // namespace tolvane
