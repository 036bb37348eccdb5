/*
 * Builds the level lights of both channels. channel() splits a half circle into 48 segments,
 * colours each by the decibels at its middle, and marks which are lit and which holds the peak.
 * arcs() gives the segment paths from the geometry alone, in the same order as all(). draw() pairs
 * path i with light i into strokes.
 */
#include "ui/deck/DeckLights.h"

#include "ui/meter/MeterScale.h"
#include "ui/paint/Angles.h"
#include "ui/style/LevelColour.h"

#include <algorithm>

namespace tolvane {

double DeckLights::fraction(double db) {
    // Written as a negation so that NaN also maps to 0, along with anything at or below -60.
    if (!(db > -60))
        return 0;
    // Levels above 0 dB are clamped, so they sit at the arc's end.
    return MeterScale::fraction(std::min(db, 0.0));
}

double DeckLights::angle(double x, bool left) {
    // Left runs from 96 at x = 0 to 264 at x = 1. Right runs from 84 down to -84, its mirror image
    // about 90 degrees.
    return left ? 96 + 168 * x : 84 - 168 * x;
}

std::vector<DeckLight> DeckLights::channel(float level, float hold, bool left) {
    const auto holdIndex = MeterScale::holdIndex(hold, segments);
    std::vector<DeckLight> lights;
    lights.reserve(segments);
    for (int i = 0; i < segments; ++i) {
        const double a = static_cast<double>(i) / segments;
        // A small gap before the next segment.
        const double b = static_cast<double>(i + 1) / segments - 0.0055;
        // A segment is lit once the level passes the decibels at its start. Its colour comes from
        // the decibels at its middle.
        lights.push_back({angle(a, left), angle(b, left), levelColour(MeterScale::decibels((a + b) / 2)),
                          level > MeterScale::decibels(a), holdIndex == i});
    }
    return lights;
}

std::vector<DeckLight> DeckLights::all(const MeterLevels& levels) {
    std::vector<DeckLight> lights = channel(levels.left, levels.holdLeft, true);
    const std::vector<DeckLight> right = channel(levels.right, levels.holdRight, false);
    lights.insert(lights.end(), right.begin(), right.end());
    return lights;
}

std::vector<QPainterPath> DeckLights::arcs(const DeckGeometry& g) {
    std::vector<QPainterPath> paths;
    paths.reserve(2 * segments);
    // Default levels suffice because the angles do not depend on levels. The order matches all(),
    // which draw() relies on when indexing.
    for (const DeckLight& light : all(MeterLevels{}))
        paths.push_back(Angles::arc(g.centre(), g.platterRadius, light.startDegrees, light.endDegrees));
    return paths;
}

DrawList::Stroke DeckLights::stroke(const DeckGeometry& g, const QPainterPath& arc, const DeckLight& light) {
    // Held segments are drawn full, like lit ones, so the peak stands out among faint unlit ones.
    const bool full = light.lit || light.hold;
    return DrawList::Stroke{arc, StrokeStyle{full ? g.rimWidth : g.rimWidth * 0.62}, light.colour,
                            full ? 1.0 : 0.17};
}

DrawList DeckLights::draw(const DeckGeometry& g, const MeterLevels& levels) {
    const std::vector<DeckLight> lights = all(levels);
    const std::vector<QPainterPath> paths = arcs(g);
    DrawList list;
    list.items.reserve(lights.size());
    for (std::size_t i = 0; i < lights.size(); ++i)
        list.items.push_back(stroke(g, paths[i], lights[i]));
    return list;
}

} // namespace tolvane
