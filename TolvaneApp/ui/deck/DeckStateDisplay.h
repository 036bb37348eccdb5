#pragma once

#include "model/DeckState.h"

#include <QString>

namespace tolvane {

/**
    What the deck's state means on the screen: its one word, and the two questions the motion asks,
    whether the platter turns and whether the arm lies on the record. Plain functions.
*/
namespace DeckStateDisplay {

/** "REC", "PLAYBACK", "PAUSED", "SETUP", "LISTENING", "READY" or "STARTING". */
QString caption(const DeckState& state);
/** Recording, or playing and not paused. */
bool isSpinning(const DeckState& state);
/** Recording or playing, paused or not. */
bool isArmDown(const DeckState& state);

} // namespace DeckStateDisplay
} // namespace tolvane
