/*
 * Builds the faces of the header's and the inspector's mode keys from the current flags, as a new
 * list on each call. Selection comes from the flags alone, so exactly one key in each list is
 * selected.
 */
#include "ui/window/ModeKeys.h"

namespace tolvane {

using Press = ModeKeyFace::Press;

// TAKES swaps its help for a way back while its page shows. SIMPLE and ADVANCED carry an empty
// help. Example: showsTakes false and isAdvanced true selects only ADVANCED.
std::vector<ModeKeyFace> ModeKeys::header(bool showsTakes, bool isAdvanced) {
    return {
        {Press::setup, QStringLiteral("SETUP"), false,
         QStringLiteral("What to connect where, and your record level")},
        {Press::takes, QStringLiteral("TAKES"), showsTakes,
         showsTakes ? QStringLiteral("Back to the deck")
                    : QStringLiteral("Your takes: the shape of each set, where it clipped, play and post")},
        {Press::simple, QStringLiteral("SIMPLE"), !showsTakes && !isAdvanced, {}},
        {Press::advanced, QStringLiteral("ADVANCED"), !showsTakes && isAdvanced, {}},
    };
}

std::vector<ModeKeyFace> ModeKeys::inspector(bool showsSettings) {
    return {
        {Press::deck, QStringLiteral("DECK"), !showsSettings, {}},
        {Press::settings, QStringLiteral("SETTINGS"), showsSettings, {}},
    };
}

} // namespace tolvane
