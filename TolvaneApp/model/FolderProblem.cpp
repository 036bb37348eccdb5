/*
 * Finds which folder stops a write, without throwing. Existence checks pass an error_code, and
 * writability comes from faccessat with the effective IDs. `writing` tests the folder itself.
 * `making` walks up from a folder not yet made to the nearest existing entry and tests that.
 * `words` turns the result into text.
 */
#include "model/FolderProblem.h"

#include "support/HomePath.h"

#include <fcntl.h>
#include <unistd.h>

namespace tolvane {
namespace {

bool isFolder(const std::filesystem::path& path) {
    std::error_code error;
    // Any error, such as no search right on a parent, reads as no folder, and `writing` then
    // reports it missing.
    return std::filesystem::is_directory(path, error);
}

bool entryAt(const std::filesystem::path& path) {
    std::error_code error;
    // symlink_status treats a dangling symlink as an entry, so the upward walk stops there.
    return std::filesystem::exists(std::filesystem::symlink_status(path, error));
}

/** With the effective rights, which a process that gave up some of root's holds, not the real ones. */
bool writable(const std::filesystem::path& folder) {
    // Making entries needs both write and search rights on the folder.
    return ::faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) == 0;
}

} // namespace

std::optional<FolderProblem> FolderProblem::writing(const std::filesystem::path& folder) {
    if (!isFolder(folder))
        return FolderProblem{Kind::missing, folder};
    if (!writable(folder))
        return FolderProblem{Kind::readOnly, folder};
    return std::nullopt;
}

std::optional<FolderProblem> FolderProblem::making(const std::filesystem::path& folder) {
    auto at = folder;
    // For "/a/b/c/" with only /a present: the trailing slash is dropped to "/a/b/c". The loop then
    // steps to /a/b and stops at /a, which is checked. When the walk reaches the root without
    // finding an entry, there is no problem to report.
    if (!entryAt(at)) {
        at = at.lexically_normal();
        if (!at.has_filename() && at.has_parent_path())
            at = at.parent_path();
        do {
            if (at == at.parent_path())
                return std::nullopt;
            at = at.parent_path();
        } while (!entryAt(at));
    }
    // An existing entry that is no folder is not a problem here.
    if (isFolder(at) && !writable(at))
        return FolderProblem{Kind::readOnly, at};
    return std::nullopt;
}

std::string FolderProblem::words(const std::filesystem::path& home) const {
    return HomePath::shortened(folder, home) + (kind == Kind::readOnly ? " is read-only" : " is missing");
}

} // namespace tolvane
