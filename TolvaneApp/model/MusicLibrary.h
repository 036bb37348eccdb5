#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace tolvane {

/**
    The hand-over of a take to the user's music library. On Linux that library is a folder, the
    XDG music folder or one the user chose, which music players (Rhythmbox, GNOME Music, Elisa,
    Strawberry, Lollypop) watch and index by themselves: an AAC file that lies anywhere in its tree
    is listed; nothing of the players is called. Free of state; the file work blocks and runs in
    the model's background jobs.
*/
namespace MusicLibrary {

/**
    The music folder to hand takes to: `chosen` when something exists there, else the XDG music
    folder when it exists, else nothing. Never fails.
*/
std::optional<std::filesystem::path> musicInboxFolder(const std::optional<std::filesystem::path>& chosen);

/** The folder to name when musicInboxFolder() finds none: `chosen`, else the XDG music folder. */
std::filesystem::path missingFolder(const std::optional<std::filesystem::path>& chosen);

/**
    Where a take is in the music folder `inbox` already, so that handing it over again would list
    it twice: `copy`, the take's AAC copy, when it is there and lies in the folder's tree, else the
    file named `name` (the AAC copy's name) at the folder's top, where addToMusic() puts it.
    Nothing when neither is there.
*/
std::optional<std::filesystem::path> handedOver(const std::filesystem::path& inbox,
                                                const std::optional<std::filesystem::path>& copy,
                                                const std::string& name);

/**
    `path` lies inside `folder`'s tree, links and ".." resolved: the players that index the folder
    list a file there as it is. A folder holds itself.
*/
bool holds(const std::filesystem::path& folder, const std::filesystem::path& path);

/**
    Hands `file` (an .m4a file) to the music folder `inbox`. A file inside the folder's tree is
    there already and nothing is done, so a take is never listed twice. Any other file is copied
    into the folder so that the players see it appear whole: staged as the hidden file ".tolvane-"
    + UUID + ".m4a" in the folder (which players skip, and from which a rename cannot cross file
    systems), then renamed to the file's own name, or, when that is taken, to its name, a space,
    four characters of a fresh UUID and ".m4a" (one attempt; a file already there is never
    replaced). The staged file is removed on every path. Throws LibraryError "the music folder is
    missing" without a folder, and the file system's std::system_error otherwise. `file` stays.
*/
void addToMusic(const std::filesystem::path& file, const std::optional<std::filesystem::path>& inbox);

} // namespace MusicLibrary
} // namespace tolvane
