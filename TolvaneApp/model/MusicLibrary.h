#pragma once

#include <filesystem>
#include <optional>

namespace tolvane {

/**
    The hand-over to the music library: a file placed in its "Automatically Add to Music" folder is
    imported by the library; nothing else of it is called. The default import folder lies below the
    XDG music folder, where most Linux desktops have none, so the folder the user chose in Settings
    stands in. Free of state; the file work blocks and runs in the model's background jobs.
*/
namespace MusicLibrary {

/**
    The import folder to use: the default one when something exists there (it wins over a choice),
    else `chosen` when something exists there, else nothing. Never fails.
*/
std::optional<std::filesystem::path> musicInboxFolder(const std::optional<std::filesystem::path>& chosen);

/**
    Puts a copy of `file` (an .m4a file) into `inbox` so that the library sees it appear whole: the
    copy is staged as ".tolvane-" + UUID + ".m4a" beside the import folder, then renamed in, under
    the file's own name, or, when that is taken, under its name, a space, four characters of a
    fresh UUID and ".m4a" (one attempt; a file already there is never replaced). The staged file
    is removed on every path. Throws LibraryError "Music's Automatically Add to Music folder is
    missing" without an inbox, and the file system's std::system_error otherwise. `file` stays.
*/
void addToMusic(const std::filesystem::path& file, const std::optional<std::filesystem::path>& inbox);

} // namespace MusicLibrary
} // namespace tolvane
