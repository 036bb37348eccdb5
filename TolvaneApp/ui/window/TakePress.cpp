/*
 * Chooses the press's action by a fixed priority: playback first, then a missing source, then a
 * confirmation that applies only while a recorder exists.
 */
#include "ui/window/TakePress.h"

#include "model/AppModel.h"

namespace tolvane {

TakePress takePress(const AppModel& model) {
    if (model.playing())
        return TakePress::playback;
    if (model.deckState().is<DeckState::NoSource>())
        return TakePress::openGuide;
    if (model.recorder() && model.confirmStop())
        return TakePress::confirmStop;
    return TakePress::toggleTake;
}

} // namespace tolvane
