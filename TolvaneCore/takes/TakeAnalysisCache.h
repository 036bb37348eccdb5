#pragma once

#include "takes/CacheFile.h"
#include "takes/Take.h"
#include "takes/TakeAnalysis.h"
#include "takes/TakeScanner.h"

#include <filesystem>
#include <stop_token>

namespace tolvane {

/**
    The analyses of takes kept as JSON files in the "Analyses" folder of the support folder, one
    per take name, size and format version, so that a take is scanned only once. A scan of a take
    also stores its overview in the overview cache, unless a file is already there.

    `load` blocks for the length of a scan when the cache has no usable file: run it off the main
    thread. Several loads may run at once, in one process or several, for different takes or the
    same one; each file is written atomically, so a reader always finds a whole file.
*/
struct TakeAnalysisCache {
    /**
        The cached analysis of `take`, or a fresh one with the default options that is then stored.
        A cache file that cannot be read or decoded counts as absent and is replaced; one that
        cannot be stored is told to `dropped`. Throws only what the scan throws (ScanCancelled when
        `stop` is asked before a read); nothing is stored then.
    */
    static TakeAnalysis load(const Take& take, std::stop_token stop = {},
                             const CacheFile::DroppedWrite& dropped = {});

    /** "<take name>-<bytes>-v<version>.json" in `folder`. */
    static std::filesystem::path cacheURL(const Take& take, const std::filesystem::path& folder);
    /** The "Analyses" folder of the support folder. */
    static std::filesystem::path cacheFolder();

    /**
        Stores the analysis at `url`, and the overview in the overview cache when nothing is at its
        path yet; each failure is told to `dropped`.
    */
    static void save(const TakeScanner::Result& result, const Take& take, const std::filesystem::path& url,
                     const CacheFile::DroppedWrite& dropped = {}) noexcept;
};

} // namespace tolvane
