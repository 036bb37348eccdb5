#pragma once

#include "support/FileIO.h"
#include "support/Json.h"
#include "support/JsonEncoded.h"
#include "support/JsonFile.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace tolvane {

/**
    The JSON cache files of overviews and analyses in the support folder. A cache is a convenience:
    a file that is missing, unreadable, too large, not JSON or not the record reads as absent, and a
    file that cannot be stored is skipped, with a sentence for the caller's trace, since a cache
    that is never stored makes every look scan the take again. Writes are atomic, so two processes
    storing one cache at once leave one whole file.
*/
namespace CacheFile {

/** Far above any analysis of a day-long take; keeps a stray huge file or a pipe from being read. */
inline constexpr std::size_t largestFile = 64 << 20;

template <typename Record>
std::optional<Record> read(const std::filesystem::path& path) noexcept {
    return Json::readFile<Record>(path, largestFile);
}

/** Told why a cache file was not stored: "cannot store <path>: <reason>". */
using DroppedWrite = std::function<void(const std::string& why)>;

/**
    Makes the folder with its parents, then writes `record` atomically. A failure is not thrown:
    it is told to `dropped`, when given.
*/
template <typename Record>
void write(const std::filesystem::path& path, const Record& record,
           const DroppedWrite& dropped = {}) noexcept {
    try {
        std::error_code ignored;
        std::filesystem::create_directories(path.parent_path(), ignored);
        FileIO::writeAtomically(path, Json::compact(Json::encoded(record)));
    } catch (const std::exception& error) {
        if (dropped) {
            try {
                dropped("cannot store " + path.string() + ": " + error.what());
            } catch (const std::exception&) {
                // A trace that cannot be written is not the cache's failure.
            }
        }
    }
}

} // namespace CacheFile
} // namespace tolvane
