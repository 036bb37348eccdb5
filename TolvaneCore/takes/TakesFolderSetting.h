#pragma once

#include "platform/files/FolderBookmarks.h"
#include "support/Preferences.h"

#include <filesystem>
#include <optional>

namespace tolvane {

/**
    The takes folder the user chose, kept in the preferences twice: as bookmark data under
    "takesFolderBookmark" and as a plain file URL under "takesFolder", which is used when the
    bookmark no longer resolves. Nothing throws; every failure underneath falls back as load()
    and save() say. Any thread may call.
*/
namespace TakesFolderSetting {

inline constexpr const char* bookmarkKey = "takesFolderBookmark";
inline constexpr const char* legacyKey = "takesFolder";

/**
    A folder restored from the preferences; `accessing` says access was started for it and must be
    ended by release(). Copies share that one access: only its holder releases it, once.
*/
struct Resolved {
    std::filesystem::path url;
    bool accessing = false;

    void release(FolderBookmarks& bookmarks = FolderBookmarks::shared()) const;
    bool operator==(const Resolved&) const = default;
};

/**
    The folder of the bookmark data under `key`, with access started; a stale bookmark is made anew
    under the same key (a failure keeps the old data). Nothing when there is none or it no longer
    resolves; the stored data is then left as it is.
*/
std::optional<Resolved> restore(const char* key, Preferences& preferences, FolderBookmarks& bookmarks);

/**
    The bookmark's folder with access started (a stale bookmark is made anew), else the plain URL
    without access (and a bookmark is made from it), else nothing: the caller then uses its default.
*/
std::optional<Resolved> load(Preferences& preferences,
                             FolderBookmarks& bookmarks = FolderBookmarks::shared());
/**
    Stores `folder` as a URL and a bookmark (a bookmark that cannot be made is removed, so an older
    one cannot win); nothing forgets both.
*/
void save(const std::optional<std::filesystem::path>& folder, Preferences& preferences,
          FolderBookmarks& bookmarks = FolderBookmarks::shared());

} // namespace TakesFolderSetting
} // namespace tolvane
