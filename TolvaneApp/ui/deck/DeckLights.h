#pragma once

#include "model/MeterLevels.h"
#include "ui/deck/DeckGeometry.h"
#include "ui/paint/DrawList.h"

#include <QColor>

#include <vector>

namespace tolvane {

/** One of the 48 lights of a channel's arc. */
struct DeckLight {
    double startDegrees = 0;
    double endDegrees = 0;
    QColor colour;
    bool lit = false;
    bool hold = false;
};

/**
    The deck's level lights: two arcs of 48 segments on the platter's rim, the left channel from
    just left of the bottom up the left side, the right channel its mirror image, each lit up to
    its level and marking its held peak. A level sits at ((L + 60) / 60)² of the half circle, the
    same scale the printed marks of the base use. Pure functions of their arguments.
*/
namespace DeckLights {

constexpr int segments = 48;

/** Where a level sits along a channel's arc: 0 at or below -60, 1 at 0 dB and above. */
double fraction(double db);
/** The angle of fraction `x` on the left channel's arc (96 to 264 degrees) or the right's (84 to -84). */
double angle(double x, bool left);

/** A channel's 48 lights in order from the bottom. */
std::vector<DeckLight> channel(float level, float hold, bool left);
/** Both channels' lights: the left channel's 48, then the right's. */
std::vector<DeckLight> all(const MeterLevels& levels);

/** The arc of each light of all(): they depend on the deck's size alone. */
std::vector<QPainterPath> arcs(const DeckGeometry& geometry);
/** One light on its arc: lit and held ones full and wide, the others faint and narrow. */
DrawList::Stroke stroke(const DeckGeometry& geometry, const QPainterPath& arc, const DeckLight& light);

/** Both arcs: the left channel, then the right; the clip lamp does not change them. */
DrawList draw(const DeckGeometry& geometry, const MeterLevels& levels);

} // namespace DeckLights
} // namespace tolvane
