#pragma once

#include "support/Iso8601.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tolvane {

/** The tags of a copy, a post or the now-playing display. A plain record without equality. */
struct TakeTags {
    std::string title;
    std::optional<std::string> artist; ///< no artist item is written when absent
    std::string releaseDate;           ///< year-month-day
    SystemTime recorded;
    std::optional<std::vector<std::uint8_t>> artwork; ///< PNG
};

} // namespace tolvane
