#pragma once

#include "support/FileIO.h"
#include "support/Json.h"

#include <cstddef>
#include <filesystem>
#include <optional>

namespace tolvane::Json {

/**
    The record in the JSON file at `path`; none when the file is missing, unreadable, not a regular
    file, over `largestFile` bytes, not JSON or not the record. Never waits on a pipe; never throws.
*/
template <typename Record>
std::optional<Record> readFile(const std::filesystem::path& path, std::size_t largestFile) noexcept {
    try {
        const auto text = FileIO::readSmallFile(path, largestFile);
        if (!text)
            return std::nullopt;
        return parse(*text).get<Record>();
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

} // namespace tolvane::Json
