/*
 * Picks a Mixcloud post's name: the user's own when changed, else the proposed one, suffixed only
 * when unlisted.
 */
#include "takes/MixcloudPostName.h"

#include "support/CanonicalOrder.h"
#include "support/SystemRandom.h"
#include "support/TextTrim.h"

namespace tolvane {

std::string MixcloudPostName::final(std::string_view entered, std::string_view defaultName, bool unlisted,
                                    std::string_view suffix) {
    auto name = TextTrim::trimmed(entered);
    // Compared normalised, so a name differing only in how its accents were typed counts as the
    // proposed one.
    if (!name.empty() && CanonicalOrder::normalized(name) != CanonicalOrder::normalized(defaultName))
        return name;
    if (!unlisted)
        return std::string(defaultName);
    return std::string(defaultName) + " " + std::string(suffix);
}

std::string MixcloudPostName::randomSuffix() {
    SystemRandom random;
    return randomSuffix(random);
}

} // namespace tolvane
