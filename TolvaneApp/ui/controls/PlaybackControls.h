#pragma once

#include "ui/paint/Symbols.h"

#include <QString>

namespace tolvane {

/**
    What the playback bar shows for the model's playback fields: the play/pause button's label
    (also its accessibility label) and symbol, the scrubber's fraction (0 while the length is not
    above 0) and the position text "0:42 / 61:07". A plain value.
*/
struct PlaybackBarFace {
    QString playLabel;
    Symbol playSymbol = Symbol::pauseFill;
    double fraction = 0;
    QString positionText;

    static PlaybackBarFace of(bool paused, double position, double length);

    bool operator==(const PlaybackBarFace&) const = default;
};

/**
    The play-last-take button in the first state that holds: no newest take (disabled, dimmed,
    "No take yet"), a take running (disabled, dimmed, "Stop the take first"), a take starting
    (disabled, not dimmed), else enabled. A plain value.
*/
struct PlayLastTakeFace {
    bool enabled = true;
    double opacity = 1;
    QString help;

    static PlayLastTakeFace of(bool hasNewestTake, bool recording, bool starting);

    bool operator==(const PlayLastTakeFace&) const = default;
};

} // namespace tolvane
