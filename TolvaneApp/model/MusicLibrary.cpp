#include "model/MusicLibrary.h"

#include "online/LibraryError.h"
#include "platform/files/XdgFolders.h"
#include "support/FileIO.h"
#include "support/Uuid.h"
#include "takes/MusicInbox.h"

namespace tolvane::MusicLibrary {
namespace {

bool somethingAt(const std::filesystem::path& path) {
    std::error_code error;
    return std::filesystem::exists(path, error);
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
    const auto standard = MusicInbox::defaultFolder(XdgFolders::music());
    if (somethingAt(standard))
        return standard;
    if (chosen && somethingAt(*chosen))
        return chosen;
    return std::nullopt;
}

void addToMusic(const std::filesystem::path& file, const std::optional<std::filesystem::path>& inbox) {
    if (!inbox)
        throw LibraryError("Music's Automatically Add to Music folder is missing");
    // The default folder is written with a trailing "/": its parent is the folder above it.
    const auto folder = inbox->has_filename() ? *inbox : inbox->parent_path();
    const Staged staged{folder.parent_path() / (".tolvane-" + Uuid::random() + ".m4a")};
    std::filesystem::copy_file(file, staged.path);

    auto destination = folder / file.filename();
    std::error_code error;
    if (std::filesystem::exists(std::filesystem::symlink_status(destination, error)))
        destination = folder / (file.stem().string() + " " + Uuid::random().substr(0, 4) + ".m4a");
    FileIO::moveWithoutReplacing(staged.path, destination);
}

} // namespace tolvane::MusicLibrary
