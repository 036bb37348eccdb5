#pragma once

#include "platform/files/FolderBookmarks.h"
#include "support/Preferences.h"
#include "takes/TakesFolderSetting.h"

#include <filesystem>
#include <functional>
#include <optional>

namespace tolvane {

/**
    Where the Music library's automatic import folder ("Automatically Add to Music") lives, found
    from a folder the user picked, and the user's choice kept as bookmark data. On Linux the
    default lies under the XDG music folder, where most desktops have no such folder: the user
    picks one. Nothing throws. Any thread may call.
*/
namespace MusicInbox {

inline constexpr const char* folderName = "Automatically Add to Music.localized";
inline constexpr const char* bookmarkKey = "musicInboxBookmark";

/** The default import folder below the user's music folder (XdgFolders::music()). */
std::filesystem::path defaultFolder(const std::filesystem::path& musicFolder);

/**
    The import folder for a folder the user picked: the folder itself when it is one, else the first
    of the usual places below it that `exists` confirms; nothing when none does.
*/
std::optional<std::filesystem::path> resolve(const std::filesystem::path& picked,
                                             const std::function<bool(const std::filesystem::path&)>& exists);

/** The stored choice with access started (a stale bookmark is made anew); nothing when none resolves. */
std::optional<TakesFolderSetting::Resolved> chosen(Preferences& preferences,
                                                   FolderBookmarks& bookmarks = FolderBookmarks::shared());
/** Stores the choice as a bookmark (removed when none can be made); nothing forgets it. */
void save(const std::optional<std::filesystem::path>& folder, Preferences& preferences,
          FolderBookmarks& bookmarks = FolderBookmarks::shared());

} // namespace MusicInbox
} // namespace tolvane
