/*
 * Finds the music folder, tells whether a take already lies in it, and copies takes into it
 * without overwriting. Paths are compared after plain() resolves links and "..", so a folder
 * reached by two routes still counts as one; a copy is staged under a hidden name and renamed in,
 * and Staged removes the staged file however the copy ends.
 */
#include "model/MusicLibrary.h"

#include "online/LibraryError.h"
#include "platform/files/XdgFolders.h"
#include "support/FileIO.h"
#include "support/Uuid.h"

#include <algorithm>

namespace tolvane::MusicLibrary {
namespace {

// An error while checking counts as nothing there, so this never throws.
bool somethingAt(const std::filesystem::path& path) {
    std::error_code error;
    return std::filesystem::exists(path, error);
}

/** The path with links and ".." resolved as far as it exists, and no trailing "/". */
std::filesystem::path plain(const std::filesystem::path& path) {
    std::error_code error;
    // weakly_canonical resolves the existing leading part and keeps the rest as written; on error
    // only the lexical clean-up is done.
    auto resolved = std::filesystem::weakly_canonical(path, error);
    if (error)
        resolved = path.lexically_normal();
    // A trailing slash leaves an empty filename, so the parent is taken: "/music/" becomes
    // "/music".
    return resolved.has_filename() || !resolved.has_parent_path() ? resolved : resolved.parent_path();
}

/** Removes the staged file when the hand-over ends, however it ends. */
struct Staged {
    std::filesystem::path path;
    ~Staged() {
        std::error_code ignored;
        std::filesystem::remove(path, ignored);
    }
};

} // namespace

std::optional<std::filesystem::path> musicInboxFolder(const std::optional<std::filesystem::path>& chosen) {
    // A folder the user chose names where the library is kept, so it wins over the desktop's.
    if (chosen && somethingAt(*chosen))
        return chosen;
    if (const auto music = XdgFolders::music(); somethingAt(music))
        return music;
    return std::nullopt;
}

std::filesystem::path missingFolder(const std::optional<std::filesystem::path>& chosen) {
    return chosen.value_or(XdgFolders::music());
}

std::optional<std::filesystem::path> handedOver(const std::filesystem::path& inbox,
                                                const std::optional<std::filesystem::path>& copy,
                                                const std::string& name) {
    // The copy counts only inside the folder's tree; a copy elsewhere falls through to the
    // top-level name check.
    if (copy && somethingAt(*copy) && holds(inbox, *copy))
        return copy;
    if (const auto top = plain(inbox) / name; somethingAt(top))
        return top;
    return std::nullopt;
}

bool holds(const std::filesystem::path& folder, const std::filesystem::path& path) {
    const auto outer = plain(folder);
    const auto inner = plain(path);
    // Every component of the folder must begin the path: "/m" holds "/m/a.m4a" but not
    // "/mu/a.m4a", since components, not characters, are compared.
    return std::mismatch(outer.begin(), outer.end(), inner.begin(), inner.end()).first == outer.end();
}

void addToMusic(const std::filesystem::path& file, const std::optional<std::filesystem::path>& inbox) {
    if (!inbox)
        throw LibraryError("the music folder is missing");
    if (holds(*inbox, file))
        return;
    const auto folder = plain(*inbox);
    const Staged staged{folder / (".tolvane-" + Uuid::random() + ".m4a")};
    // If the copy throws, Staged still removes whatever part was written.
    std::filesystem::copy_file(file, staged.path);

    auto destination = folder / file.filename();
    std::error_code error;
    // symlink_status also sees a dangling link, so a broken link with that name also counts as
    // taken.
    if (std::filesystem::exists(std::filesystem::symlink_status(destination, error)))
        destination = folder / (file.stem().string() + " " + Uuid::random().substr(0, 4) + ".m4a");
    // If the second name is taken as well, this throws and the staged file is removed; nothing is
    // retried.
    FileIO::moveWithoutReplacing(staged.path, destination);
}

} // namespace tolvane::MusicLibrary
