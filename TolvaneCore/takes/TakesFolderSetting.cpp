/*
 * Keeps the takes folder in preferences twice, as a bookmark and as a plain file URL. Loading
 * tries the bookmark first. If that fails, it falls back to the URL and makes a bookmark from it
 * when it can. Saving writes both and removes any value that cannot be made, or removes both when
 * no folder is given. A Resolved must be released to end any access it began.
 */
#include "takes/TakesFolderSetting.h"

#include "support/FileUrl.h"

namespace tolvane {

// Access is stopped only when it was started, so release pairs with the startAccessing call in
// restore.
void TakesFolderSetting::Resolved::release(FolderBookmarks& bookmarks) const {
    if (accessing)
        bookmarks.stopAccessing(url);
}

std::optional<TakesFolderSetting::Resolved>
TakesFolderSetting::restore(const char* key, Preferences& preferences, FolderBookmarks& bookmarks) {
    const auto data = preferences.data(key);
    const auto resolution = data ? bookmarks.resolve(*data) : std::nullopt;
    if (!resolution)
        return std::nullopt;
    const bool accessing = bookmarks.startAccessing(resolution->folder);
    // A stale bookmark still resolved, so it is replaced by a fresh one. If no fresh bookmark can
    // be made, the stored one is kept.
    if (resolution->stale)
        if (auto fresh = bookmarks.bookmark(resolution->folder))
            preferences.set(key, std::move(*fresh));
    return Resolved{resolution->folder, accessing};
}

std::optional<TakesFolderSetting::Resolved> TakesFolderSetting::load(Preferences& preferences,
                                                                     FolderBookmarks& bookmarks) {
    if (auto restored = restore(bookmarkKey, preferences, bookmarks))
        return restored;
    // The plain URL is used without access, and a bookmark is made from it for next time.
    const auto url = preferences.url(legacyKey);
    const auto folder = url ? FileUrl::toPath(url->text) : std::nullopt;
    if (!folder)
        return std::nullopt;
    if (auto data = bookmarks.bookmark(*folder))
        preferences.set(bookmarkKey, std::move(*data));
    // The flag is false because access was never started here, so release does nothing for this
    // folder.
    return Resolved{*folder, false};
}

void TakesFolderSetting::save(const std::optional<std::filesystem::path>& folder, Preferences& preferences,
                              FolderBookmarks& bookmarks) {
    if (!folder) {
        preferences.remove(bookmarkKey);
        preferences.remove(legacyKey);
        return;
    }
    if (const auto url = FileUrl::fromPath(*folder))
        preferences.set(legacyKey, PreferenceValue::Url{*url});
    else
        preferences.remove(legacyKey); // an older folder must not come back in its place
    if (auto data = bookmarks.bookmark(*folder))
        preferences.set(bookmarkKey, std::move(*data));
    else
        preferences.remove(bookmarkKey);
}

} // namespace tolvane
