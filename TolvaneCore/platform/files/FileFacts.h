#pragma once

#include "support/Iso8601.h"

#include <cstdint>
#include <filesystem>
#include <optional>

namespace tolvane {

/**
    What the file system says about one file, following symbolic links: its creation date and its
    size, each absent when the file system cannot tell. The creation date is the earlier of the
    birth time, where the file system keeps one, and the modification time (a copy keeps its
    modification time but is born anew). Never throws.
*/
struct FileFacts {
    std::optional<SystemTime> created;
    std::optional<std::int64_t> bytes;

    static FileFacts of(const std::filesystem::path& path) noexcept;
};

} // namespace tolvane
