/*
 * Builds the strip's draw lists from a level history: a rounded background, dashed guides at two
 * levels, and one mirrored bar per level. Every height goes through shaped, which cuts off quiet
 * levels and caps loud ones, and amplitude, which keeps a margin at the top and bottom. canvas
 * puts the guides first, so the bars land over them.
 */
#include "ui/deck/WaveformDrawing.h"

#include "ui/meter/MeterScale.h"
#include "ui/style/LevelColour.h"
#include "ui/style/Palette.h"

#include <algorithm>

namespace tolvane {
namespace {

constexpr double cornerRadius = 10;
constexpr double guideLevels[] = {-10, -6};
constexpr double guideOpacity = 0.22;
/** A silent moment still shows as a sliver 1.5 pixels high. */
constexpr double leastHalfHeight = 0.75;

// Levels at or below -60 dB give no height, and levels above 0 dB are held at 0, so no bar grows
// past the amplitude.
double shaped(float db) {
    return db > -60 ? MeterScale::fraction(std::min<double>(db, 0)) : 0;
}

// Half the area less 3 pixels: in an area 30 high, a bar can reach at most 12 pixels either side
// of the centre.
double amplitude(double height) {
    return height * 0.5 - 3;
}

} // namespace

DrawList WaveformDrawing::background(QSizeF size) {
    return DrawList{{DrawList::Box{QRectF(QPointF(0, 0), size), cornerRadius, Palette::ink()}}};
}

double WaveformDrawing::halfHeight(float db, double height) {
    return amplitude(height) * shaped(db);
}

DrawList WaveformDrawing::guides(double width, double height) {
    const double mid = height * 0.5;
    DrawList list;
    const StrokeStyle dashed{1, Qt::RoundCap, Qt::MiterJoin, 10, {2, 5}, 0};
    // Each level is mirrored about the centre line, so two levels give four lines.
    for (double level : guideLevels) {
        const double y = halfHeight(static_cast<float>(level), height);
        for (double lineY : {mid - y, mid + y}) {
            QPainterPath line(QPointF(0, lineY));
            line.lineTo(width, lineY);
            list.items.push_back(DrawList::Stroke{line, dashed, Palette::lime(), guideOpacity});
        }
    }
    return list;
}

DrawList WaveformDrawing::bars(const std::vector<float>& history, double width, double height) {
    DrawList list;
    if (history.empty())
        return list;
    const double mid = height * 0.5;
    list.items.reserve(history.size());
    const double n = static_cast<double>(history.size());
    // For example, 100 levels across 300 pixels give a step of 3 and bars 2.6 wide with 0.4
    // between them. Once the step falls below 1.4, bars are held at 1 pixel and overlap.
    const double step = width / n;
    const double barWidth = std::max(step - 0.4, 1.0);
    for (std::size_t i = 0; i < history.size(); ++i) {
        const float value = history[i];
        const double hh = std::max(halfHeight(value, height), leastHalfHeight);
        // Opacity rises with the index, from 0.2 for the oldest level: the newest of 100 gets 0.2
        // + 0.8 × 99 / 100 = 0.992.
        list.items.push_back(DrawList::Box{QRectF(step * i, mid - hh, barWidth, 2 * hh), 0,
                                           levelColour(value), 0.2 + 0.8 * i / n});
    }
    return list;
}

DrawList WaveformDrawing::canvas(const std::vector<float>& history, double width, double height) {
    DrawList list = guides(width, height);
    const DrawList drawn = bars(history, width, height);
    list.items.insert(list.items.end(), drawn.items.begin(), drawn.items.end());
    return list;
}

} // namespace tolvane
