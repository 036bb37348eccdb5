#include "takes/MusicInbox.h"

#include <string_view>

namespace tolvane {

std::filesystem::path MusicInbox::defaultFolder(const std::filesystem::path& musicFolder) {
    return musicFolder / "Music/Media.localized" / folderName / "";
}

std::optional<std::filesystem::path>
MusicInbox::resolve(const std::filesystem::path& picked,
                    const std::function<bool(const std::filesystem::path&)>& exists) {
    // A picked folder written with a trailing "/" names the same folder.
    const auto name = (picked.has_filename() ? picked : picked.parent_path()).filename().string();
    if (std::string_view(name).starts_with("Automatically Add to Music") && exists(picked))
        return picked;
    constexpr const char* below[] = {
        "Automatically Add to Music.localized",                       // Music's media folder
        "Media.localized/Automatically Add to Music.localized",       // the Music library folder
        "Media/Automatically Add to Music.localized",                 // the same, media folder unlocalized
        "Music/Media.localized/Automatically Add to Music.localized", // the user's music folder
    };
    for (const char* path : below)
        if (const auto candidate = picked / path; exists(candidate))
            return candidate;
    return std::nullopt;
}

std::optional<TakesFolderSetting::Resolved> MusicInbox::chosen(Preferences& preferences,
                                                               FolderBookmarks& bookmarks) {
    // No plain URL is kept for the inbox, so there is nothing to fall back on.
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
