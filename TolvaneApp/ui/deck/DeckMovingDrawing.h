#pragma once

#include "model/DeckState.h"
#include "ui/deck/DeckGeometry.h"
#include "ui/deck/DeckMotion.h"
#include "ui/paint/DrawList.h"

#include <optional>
#include <span>

namespace tolvane {

/** What the moving layer's canvas needs for one frame. */
struct DeckCanvasFrame {
    DeckState state;
    std::span<const float> history; ///< dB, one per 1/30 s, oldest first
    const DeckMotion* motion = nullptr;
    std::optional<double> pose;
    bool reduceMotion = false;
    double takeSeconds = 0;  ///< how long the take has recorded at this frame
    double sweepSeconds = 0; ///< since the deck built the layer
};

/**
    What moves on the deck, as draw lists: the label band that turns with the platter (drawn once
    into a picture, then only turned), the groove trace of the recent levels wound onto the record
    behind the stylus, the seconds ring on the hub, the listening sweep round the rim, and the tone
    arm with its shadow (drawn once at rest, then only swung). Pure functions of their arguments.
*/
namespace DeckMovingDrawing {

/** Seconds of take the seconds ring shows in a still picture. */
constexpr double posedTakeSeconds = 1954.7;

/** "TOLVANE  ·  TAKE 007  ·  33 RPM  ·  24 BIT  ·  ", twice. */
QString labelText(int takeNumber);
/** The lime band between the label's edge and the hub, its text set round it reading clockwise. */
DrawList labelBand(const DeckGeometry& geometry, int takeNumber);

/**
    The trace: eight sets of segments by loudness (green, lime, amber, red) and age (newer, older),
    each segment stroked on its own.
*/
std::vector<DrawList::Lines> groove(const DeckGeometry& geometry, const DeckCanvasFrame& frame);
/** The trace, the seconds ring and, while listening without reduced motion, the sweep. */
DrawList canvas(const DeckGeometry& geometry, const DeckCanvasFrame& frame);

/** The square the label band fills, about the platter's centre. */
QRectF labelBounds(const DeckGeometry& geometry);
/** What the resting arm and its shadow cover. */
QRectF armBounds(const DeckGeometry& geometry);

/** The tone arm at rest, hanging straight down from its pivot, its head lamp lit or dim. */
DrawList arm(const DeckGeometry& geometry, bool lit);
/** The turn about the pivot that swings the resting arm to `amount`, in degrees. */
double armTurnDegrees(const DeckGeometry& geometry, double amount);

} // namespace DeckMovingDrawing
} // namespace tolvane
