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

    /**
        The tags of a take recorded at `recorded`, its dates in the system's current time zone: the
        title and release date of that moment, the artist from the Mixcloud user name or else the
        DJ name (none when both are blank), and the artwork.
    */
    static TakeTags of(SystemTime recorded, const std::string& djName,
                       const std::optional<std::string>& mixcloudUser,
                       std::optional<std::vector<std::uint8_t>> artwork);
};

} // namespace tolvane
