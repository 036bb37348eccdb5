#pragma once

#include "takes/Take.h"

#include <filesystem>
#include <optional>
#include <vector>

namespace tolvane {

/**
    The takes of a folder: every direct entry whose extension is "caf" or "wav" in any case
    (hidden files too; subfolders such as "Copies" and other types are skipped), described from its
    audio header and file-system facts, newest first.

    Stateless and safe on any thread. Nothing here throws: a folder that is missing, unreadable, a
    file or a dangling link lists nothing, and an entry that does not open as audio (empty, text, a
    pipe, a subfolder) is left out while the listing goes on.
*/
namespace Takes {

/**
    The takes in `folder`, later creation dates first; equal dates keep the directory's order.
    `excluding` leaves out the file at that location (compared with "." and ".." resolved), such as
    the take the recorder is writing.
*/
std::vector<Take> list(const std::filesystem::path& folder,
                       const std::optional<std::filesystem::path>& excluding = std::nullopt);

/**
    The take at `url`; nothing when it cannot be opened as audio. A header without a usable length
    or format gives 0 seconds, 0 Hz or 0 channels; a file the file system cannot date or size gets
    `Take::distantPast` and 0 bytes.
*/
std::optional<Take> describe(const std::filesystem::path& url);

} // namespace Takes
} // namespace tolvane
