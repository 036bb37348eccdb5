#pragma once

#include "model/DeckState.h"
#include "ui/deck/DeckGeometry.h"
#include "ui/deck/DeckMotion.h"
#include "ui/paint/DrawList.h"

#include <optional>
#include <span>
#include <utility>
#include <vector>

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
/** Where the trace can reach: the ring its segments stay in, in the deck's coordinates. */
std::pair<double, double> grooveRadii(const DeckGeometry& geometry);

/** The 60 ticks of the seconds ring, each from the hub's edge inwards: they depend on the size alone. */
std::vector<QPainterPath> tickPaths(const DeckGeometry& geometry);
/** Each tick's colour and opacity in this frame, tick 0 at the top. */
std::vector<std::pair<QColor, double>> tickColours(const DeckCanvasFrame& frame);
/** The seconds ring on the given tick paths. */
DrawList secondsRing(const std::vector<QPainterPath>& ticks, const DeckCanvasFrame& frame);
/** The sweep round the rim while sources are listened to, `seconds` after the layer was built. */
DrawList sweep(const DeckGeometry& geometry, double seconds);

/** The trace, the seconds ring and, while listening without reduced motion, the sweep. */
DrawList canvas(const DeckGeometry& geometry, const DeckCanvasFrame& frame);

/**
    The square the label band's picture fills, about the platter's centre: a few pixels of
    transparency all round, so the band's own edge never meets the picture's when it is turned.
*/
QRectF labelBounds(const DeckGeometry& geometry);
/** What the resting arm and its shadow cover. */
QRectF armBounds(const DeckGeometry& geometry);

/** The tone arm at rest, hanging straight down from its pivot, its head lamp lit or dim. */
DrawList arm(const DeckGeometry& geometry, bool lit);
/** The turn about the pivot that swings the resting arm to `amount`, in degrees. */
double armTurnDegrees(const DeckGeometry& geometry, double amount);

} // namespace DeckMovingDrawing
} // namespace tolvane
