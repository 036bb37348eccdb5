#pragma once

#include "platform/files/FolderBookmarks.h"
#include "support/Preferences.h"
#include "takes/TakesFolderSetting.h"

#include <filesystem>
#include <functional>
#include <optional>

namespace tolvane {

/**
    The music folder that takes are handed to, which Linux music players index by themselves: the
    XDG music folder unless the user chose another one in Settings, kept as bookmark data under the
    key older versions wrote too. Nothing throws. Any thread may call.
*/
namespace MusicInbox {

inline constexpr const char* bookmarkKey = "musicInboxBookmark";

/** The folder to keep for a folder the user picked: the folder itself while `exists` confirms it. */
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
