#pragma once

#include <filesystem>
#include <string>

namespace tolvane {

/** The "file://" address of a local path, as file managers and openers take it. */
namespace FileUri {

/** "file://" and the absolute path with every byte but "A-Za-z0-9-._~/" percent-encoded. */
std::string of(const std::filesystem::path& absolutePath);

} // namespace FileUri
} // namespace tolvane
