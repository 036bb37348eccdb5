#pragma once

#include "support/Iso8601.h"

#include <cstdint>
#include <filesystem>
#include <string>

namespace tolvane {

/** One take file as the takes folder lists it; the file's location is its identity. A plain value. */
struct Take {
    std::filesystem::path url;
    SystemTime created; ///< the file's creation date
    std::int64_t bytes = 0;
    double seconds = 0;
    double sampleRate = 0;
    std::int64_t channels = 0;

    /** The file name without its extension. */
    std::string name() const { return url.stem().string(); }

    bool operator==(const Take&) const = default;
};

} // namespace tolvane
