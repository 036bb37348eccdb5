/*
 * Forwards each take and folder call to the core's static Takes, TakeOverview, TakesFolderSetting
 * and MusicInbox. The folder choices get the shared preferences, and this class holds no other
 * state.
 */
#include "model/adapters/SystemTakesLibrary.h"

#include "takes/MusicInbox.h"
#include "takes/Takes.h"

namespace tolvane {

std::vector<Take> SystemTakesLibrary::list(const std::filesystem::path& folder,
                                           const std::optional<std::filesystem::path>& excluding) {
    return Takes::list(folder, excluding);
}

TakeOverview SystemTakesLibrary::loadOverview(const Take& take) {
    return TakeOverview::load(take);
}

// Unlike loadOverview, this works from a file path and the caller's slice count rather than from a
// Take.
TakeOverview SystemTakesLibrary::computeOverview(const std::filesystem::path& file, std::int64_t slices) {
    return TakeOverview::compute(file, slices);
}

std::optional<TakesFolderSetting::Resolved> SystemTakesLibrary::loadTakesFolder() {
    return TakesFolderSetting::load(*preferences_);
}

void SystemTakesLibrary::saveTakesFolder(const std::optional<std::filesystem::path>& folder) {
    TakesFolderSetting::save(folder, *preferences_);
}

void SystemTakesLibrary::release(const TakesFolderSetting::Resolved& folder) {
    // The resolved folder releases itself; the preferences take no part.
    folder.release();
}

std::optional<TakesFolderSetting::Resolved> SystemTakesLibrary::chosenMusicInbox() {
    return MusicInbox::chosen(*preferences_);
}

void SystemTakesLibrary::saveMusicInbox(const std::optional<std::filesystem::path>& folder) {
    MusicInbox::save(folder, *preferences_);
}

} // namespace tolvane
