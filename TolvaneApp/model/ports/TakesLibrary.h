#pragma once

#include "takes/Take.h"
#include "takes/TakeOverview.h"
#include "takes/TakesFolderSetting.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

namespace tolvane {

/**
    The take files on disk and the stored folder choices (the core's Takes, TakeOverview,
    TakesFolderSetting and MusicInbox over the standard preferences). The listing and the folder
    settings are quick; the overviews read whole files and are called on the BackgroundRunner.
    Implementations are thread-safe.
*/
class TakesLibrary {
public:
    virtual ~TakesLibrary() = default;

    /**
        The take files of the folder ("caf" or "wav" in any letter case), without `excluding`
        (compared after standardizing), newest first; an empty list when the folder cannot be
        listed. Never throws.
    */
    virtual std::vector<Take> list(const std::filesystem::path& folder,
                                   const std::optional<std::filesystem::path>& excluding) = 0;
    /** The take's overview from its cache, else computed with 600 slices and cached; throws when unreadable.
     */
    virtual TakeOverview loadOverview(const Take& take) = 0;
    /** The overview of an audio file; throws when unreadable. */
    virtual TakeOverview computeOverview(const std::filesystem::path& file, std::int64_t slices) = 0;

    /** The stored takes folder, with its access started; nothing when none is stored or it does not resolve.
     */
    virtual std::optional<TakesFolderSetting::Resolved> loadTakesFolder() = 0;
    /** Stores the folder, or forgets the choice for nothing. Never throws. */
    virtual void saveTakesFolder(const std::optional<std::filesystem::path>& folder) = 0;
    /** Ends the access that loading started, when it did. */
    virtual void release(const TakesFolderSetting::Resolved& folder) = 0;

    /** The Music import folder the user chose, with its access started; nothing when none resolves. */
    virtual std::optional<TakesFolderSetting::Resolved> chosenMusicInbox() = 0;
    /** Stores the choice, or forgets it for nothing. Never throws. */
    virtual void saveMusicInbox(const std::optional<std::filesystem::path>& folder) = 0;
};

} // namespace tolvane
