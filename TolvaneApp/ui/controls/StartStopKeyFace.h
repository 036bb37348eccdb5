#pragma once

#include "model/DeckState.h"

#include <QColor>
#include <QString>

namespace tolvane {

/**
    What the start/stop key shows and promises in a deck state: its caption, the lamp above it, the
    help text and the accessibility label. The host's action must do what these say: stop playback
    while a take is on the deck, stop the take while one records, open setup without a source, and
    record otherwise. A plain value.
*/
struct StartStopKeyFace {
    QString caption;
    QColor lamp;
    double lampOpacity = 1;
    QString help;
    QString accessibleName;

    static StartStopKeyFace of(const DeckState& state);

    bool operator==(const StartStopKeyFace&) const = default;
};

} // namespace tolvane
