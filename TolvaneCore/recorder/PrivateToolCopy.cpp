/*
 * Keeps a copy of a tool in a folder only this user can reach. The folder is made with mode 0700
 * and checked with lstat. An existing copy is reused only when it is a regular file the user owns,
 * that nobody else may write, and whose bytes equal the tool's. Otherwise the tool is written
 * under a temporary name, made owner-only and renamed over the copy.
 */
#include "recorder/PrivateToolCopy.h"

#include "platform/files/XdgFolders.h"
#include "support/FileIO.h"

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

#include <system_error>

namespace tolvane::PrivateToolCopy {
namespace {

bool isPrivateFolder(const std::filesystem::path& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::getuid() &&
           (info.st_mode & 077) == 0;
}

bool isOwnFile(const std::filesystem::path& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == ::getuid() &&
           (info.st_mode & 022) == 0;
}

} // namespace

std::filesystem::path folder() {
    return XdgFolders::applicationSupport() / "recorder";
}

std::optional<std::filesystem::path> of(const std::filesystem::path& tool,
                                        const std::filesystem::path& folder) {
    std::error_code error;
    // Only the parent is made here; mkdir makes the folder itself with 0700, and a folder that
    // already exists must still pass the privacy check.
    std::filesystem::create_directories(folder.parent_path(), error);
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        return std::nullopt;
    if (!isPrivateFolder(folder))
        return std::nullopt;
    const auto copy = folder / tool.filename();
    const auto wanted = FileIO::readAll(tool);
    if (!wanted)
        return std::nullopt;
    if (isOwnFile(copy) && FileIO::readAll(copy) == wanted)
        return copy;
    // The process id keeps concurrent processes from sharing one temporary file, and the rename
    // swaps the copy in a single step.
    const auto temporary = folder / ("." + tool.filename().string() + "-" + std::to_string(::getpid()));
    try {
        FileIO::writeAtomically(temporary, *wanted);
        std::filesystem::permissions(temporary, std::filesystem::perms::owner_all);
        std::filesystem::rename(temporary, copy);
    } catch (const std::exception&) {
        std::filesystem::remove(temporary, error);
        return std::nullopt;
    }
    return copy;
}

} // namespace tolvane::PrivateToolCopy
