/*
 * Lays out a row of gear pictures at one shared scale, the height a full-height gear gets. The row
 * is centred across the width, and every picture stands on a baseline that centres that height
 * vertically.
 */
#include "ui/guide/GearRow.h"

#include "ui/guide/GearMetrics.h"

#include <algorithm>

namespace tolvane {

std::vector<GearSlot> GearRow::layout(const std::vector<Rig::Gear>& gear, QSizeF size) {
    if (gear.empty())
        return {};
    double aspects = 0;
    for (const auto each : gear)
        aspects += GearMetrics::of(each).aspect;
    const double gaps = gap * double(gear.size() - 1);
    // Example: a mixer (aspect 0.82) and a turntable (1.25) in 300 by 200 give aspects 2.07 and
    // gaps 10, so the scale is min(290/2.07 ≈ 140, 200, 92) = 92.
    const double scale = std::min({(size.width() - gaps) / aspects, size.height(), maxHeight});
    // A row narrower than its gaps, or of no height, has no room for a picture.
    if (!(scale > 0))
        return {};
    double x = (size.width() - (gaps + aspects * scale)) / 2;
    const double baseline = (size.height() + scale) / 2;
    std::vector<GearSlot> row;
    for (const auto each : gear) {
        const auto& metrics = GearMetrics::of(each);
        const double slotWidth = metrics.aspect * scale;
        const double slotHeight = metrics.heightFactor * scale;
        double width = slotWidth;
        double height = width / metrics.aspect;
        // A gear whose heightFactor is below 1 shrinks to that share of the scale, keeping its
        // aspect, and is centred inside its full-width slot.
        if (slotHeight < height) {
            height = slotHeight;
            width = metrics.aspect * height;
        }
        row.push_back({each, QRectF(x + (slotWidth - width) / 2, baseline - height, width, height)});
        x += slotWidth + gap;
    }
    return row;
}

} // namespace tolvane
