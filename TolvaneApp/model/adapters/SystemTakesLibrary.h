#pragma once

#include "model/ports/TakesLibrary.h"
#include "support/Preferences.h"

#include <memory>

namespace tolvane {

/**
    The take files and folder choices of the application: the core's Takes, TakeOverview,
    TakesFolderSetting and MusicInbox, the choices kept in the given preferences (the standard
    ones in the application). Thread-safe as the core pieces and the preferences are.
*/
class SystemTakesLibrary final : public TakesLibrary {
public:
    explicit SystemTakesLibrary(std::shared_ptr<Preferences> preferences)
        : preferences_(std::move(preferences)) {}

    std::vector<Take> list(const std::filesystem::path& folder,
                           const std::optional<std::filesystem::path>& excluding) override;
    TakeOverview loadOverview(const Take& take) override;
    TakeOverview computeOverview(const std::filesystem::path& file, std::int64_t slices) override;

    std::optional<TakesFolderSetting::Resolved> loadTakesFolder() override;
    void saveTakesFolder(const std::optional<std::filesystem::path>& folder) override;
    void release(const TakesFolderSetting::Resolved& folder) override;

    std::optional<TakesFolderSetting::Resolved> chosenMusicInbox() override;
    void saveMusicInbox(const std::optional<std::filesystem::path>& folder) override;

private:
    std::shared_ptr<Preferences> preferences_;
};

} // namespace tolvane
