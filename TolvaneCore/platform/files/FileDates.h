#pragma once

#include "support/Iso8601.h"

#include <filesystem>

namespace tolvane {

/**
    Setting the dates a file carries. Linux keeps no creation date that a program may set; where the
    takes listing dates a file by the earlier of its birth and its modification, a past modification
    date stands in for the creation date.
*/
namespace FileDates {

/** Sets the modification date of the file at `path`, leaving its access date; throws std::system_error. */
void setModified(const std::filesystem::path& path, SystemTime date);

} // namespace FileDates
} // namespace tolvane
