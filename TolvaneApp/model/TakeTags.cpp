/*
 * Builds a take's tags from its recording time, DJ name and optional user; the zone is read once,
 * so the title and the release date are both formed in the same zone, and the artwork is moved in.
 */
#include "model/TakeTags.h"

#include "support/TimeZone.h"
#include "takes/TakeTagging.h"

namespace tolvane {

TakeTags TakeTags::of(SystemTime recorded, const std::string& djName,
                      const std::optional<std::string>& mixcloudUser,
                      std::optional<std::vector<std::uint8_t>> artwork) {
    const auto zone = TimeZone::current();
    TakeTags tags;
    tags.title = TakeTagging::title(recorded, zone);
    tags.artist = TakeTagging::artist(djName, mixcloudUser);
    tags.releaseDate = TakeTagging::releaseDate(recorded, zone);
    tags.recorded = recorded;
    tags.artwork = std::move(artwork);
    return tags;
}

} // namespace tolvane
