#pragma once

#include <filesystem>
#include <string>

namespace tolvane {

/** Paths as the user reads them in the texts: the home folder at their head written "~". Pure. */
namespace HomePath {

/** `path` with `home` at its head written "~"; any other path as it is. */
std::string shortened(const std::filesystem::path& path, const std::filesystem::path& home);

} // namespace HomePath
} // namespace tolvane
