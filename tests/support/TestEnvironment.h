#pragma once

#include <filesystem>
#include <string>

namespace tolvane::test {

/** Points HOME, the XDG folders and TMPDIR into a new temporary folder; unsets the sound server. */
void isolateEnvironment();
void removeIsolatedEnvironment();

/** A new empty folder inside the isolated temporary folder. */
std::filesystem::path freshFolder(const std::string& hint = "t");

/** The repository's own root, for scripts and fixtures. */
std::filesystem::path sourceDir();
/** The build folder, where bin/ holds the programs. */
std::filesystem::path binaryDir();

} // namespace tolvane::test
