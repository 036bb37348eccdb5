#pragma once

#include "support/Iso8601.h"

#include <cstdint>
#include <filesystem>
#include <string>

namespace tolvane {

/**
    One take file as the takes listing describes it: where it is, when it was made, its size and
    what its audio header says. The file's location is its identity; two values are equal only when
    all six fields are, so the same file before and after it grew is two different takes. The size
    is part of the overview and analysis cache names, so a take that changes size gets new caches.

    A plain value, safe to copy and to share between threads.
*/
struct Take {
    /** Earlier than any date a file can carry: the creation date of a take the file system can't date. */
    static constexpr SystemTime distantPast = SystemTime::min();

    std::filesystem::path url; ///< as the listing gave it, not normalised
    SystemTime created = distantPast;
    std::int64_t bytes = 0;    ///< the file's size; 0 when not available
    double seconds = 0;        ///< from the audio header; 0 when not available
    double sampleRate = 0;     ///< Hz; 0 when not available
    std::int64_t channels = 0; ///< 0 when not available

    /** The file name without its extension: "mix-2026-03-14_21-05-09" for "…/mix-2026-03-14_21-05-09.caf". */
    std::string name() const { return url.stem().string(); }
    const std::filesystem::path& id() const { return url; }

    bool operator==(const Take&) const = default;
};

} // namespace tolvane
