#include "takes/MusicInbox.h"

namespace tolvane {

std::optional<std::filesystem::path>
MusicInbox::resolve(const std::filesystem::path& picked,
                    const std::function<bool(const std::filesystem::path&)>& exists) {
    if (!exists(picked))
        return std::nullopt;
    // A folder written with a trailing "/" is kept without it, as the settings show it.
    return picked.has_filename() ? picked : picked.parent_path();
}

std::optional<TakesFolderSetting::Resolved> MusicInbox::chosen(Preferences& preferences,
                                                               FolderBookmarks& bookmarks) {
    // No plain URL is kept for the music folder, so there is nothing to fall back on.
    return TakesFolderSetting::restore(bookmarkKey, preferences, bookmarks);
}

void MusicInbox::save(const std::optional<std::filesystem::path>& folder, Preferences& preferences,
                      FolderBookmarks& bookmarks) {
    auto data = folder ? bookmarks.bookmark(*folder) : std::nullopt;
    if (data)
        preferences.set(bookmarkKey, std::move(*data));
    else
        preferences.remove(bookmarkKey);
}

} // namespace tolvane
