/*
 * Runs one update check against the feed URL, with the running system version, the shared HTTP
 * client and the trusted keys.
 */
#include "model/adapters/FeedUpdateService.h"

#include "online/FeedKeys.h"
#include "platform/system/SystemVersion.h"

namespace tolvane {

UpdateCheck FeedUpdateService::run(const std::string& currentVersion, const std::string& currentBuild) {
    return UpdateCheck::run(currentVersion, currentBuild, SystemVersion::running(), UpdateFeed::feedURL(),
                            *http_, FeedKeys::trusted());
}

} // namespace tolvane
