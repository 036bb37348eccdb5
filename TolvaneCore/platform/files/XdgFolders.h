#pragma once

#include <filesystem>
#include <optional>

namespace tolvane {

/**
    The user's folders as the XDG base-directory and user-dirs rules name them. Each call reads
    the environment afresh (tests point HOME and XDG_* elsewhere) and creates nothing. Relative
    values of the variables are ignored, as the rules say.
*/
namespace XdgFolders {

/** $HOME, or "/" when it is unset or empty. */
std::filesystem::path home();
/** $XDG_DATA_HOME, by default ~/.local/share. */
std::filesystem::path dataHome();
/** $XDG_CONFIG_HOME, by default ~/.config. */
std::filesystem::path configHome();
/** $XDG_CACHE_HOME, by default ~/.cache. */
std::filesystem::path cacheHome();
/**
    XDG_MUSIC_DIR of user-dirs.dirs ("$HOME/…" or absolute), by default ~/Music, also when that file
    is no plain file or over 64 KiB.
*/
std::filesystem::path music();

/** The application's own data folder: $XDG_DATA_HOME/Tolvane. */
std::filesystem::path applicationSupport();

} // namespace XdgFolders
} // namespace tolvane
