#pragma once

#include "support/FileIO.h"
#include "support/Json.h"

#include <filesystem>
#include <optional>

namespace tolvane {

/**
    The JSON cache files of overviews and analyses in the support folder. A cache is a convenience:
    a file that is missing, unreadable, too large, not JSON or not the record reads as absent, and a
    file that cannot be stored is skipped without a word. Writes are atomic, so two processes
    storing one cache at once leave one whole file.
*/
namespace CacheFile {

/** Far above any analysis of a day-long take; keeps a stray huge file or a pipe from being read. */
inline constexpr std::size_t largestFile = 64 << 20;

template <typename Record>
std::optional<Record> read(const std::filesystem::path& path) noexcept {
    try {
        const auto text = FileIO::readSmallFile(path, largestFile);
        if (!text)
            return std::nullopt;
        return Json::parse(*text).get<Record>();
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

/** Makes the folder with its parents, then writes `record` atomically; every failure is ignored. */
template <typename Record>
void write(const std::filesystem::path& path, const Record& record) noexcept {
    try {
        std::error_code ignored;
        std::filesystem::create_directories(path.parent_path(), ignored);
        FileIO::writeAtomically(path, Json::compact(JsonValue(record)));
    } catch (const std::exception&) {
    }
}

} // namespace CacheFile
} // namespace tolvane
