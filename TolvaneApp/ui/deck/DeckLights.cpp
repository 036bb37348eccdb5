#include "ui/deck/DeckLights.h"

#include "ui/meter/MeterScale.h"
#include "ui/paint/Angles.h"
#include "ui/style/LevelColour.h"

#include <algorithm>

namespace tolvane {

double DeckLights::fraction(double db) {
    if (!(db > -60))
        return 0;
    return MeterScale::fraction(std::min(db, 0.0));
}

double DeckLights::angle(double x, bool left) {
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
        lights.push_back({angle(a, left), angle(b, left), levelColour(MeterScale::decibels((a + b) / 2)),
                          level > MeterScale::decibels(a), holdIndex == i});
    }
    return lights;
}

DrawList DeckLights::draw(const DeckGeometry& g, const MeterLevels& levels) {
    DrawList list;
    list.items.reserve(2 * segments);
    const struct {
        float level;
        float hold;
        bool left;
    } channels[] = {{levels.left, levels.holdLeft, true}, {levels.right, levels.holdRight, false}};
    for (const auto& c : channels) {
        for (const DeckLight& light : channel(c.level, c.hold, c.left)) {
            QPainterPath arc;
            Angles::addArc(arc, g.centre(), g.platterRadius, light.startDegrees, light.endDegrees);
            const bool full = light.lit || light.hold;
            list.items.push_back(DrawList::Stroke{arc, StrokeStyle{full ? g.rimWidth : g.rimWidth * 0.62},
                                                  light.colour, full ? 1.0 : 0.17});
        }
    }
    return list;
}

} // namespace tolvane
