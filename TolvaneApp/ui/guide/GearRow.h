#pragma once

#include "setup/Rig.h"

#include <QRectF>
#include <QSizeF>

#include <vector>

namespace tolvane {

/** One picture of a gear row: the gear and the rectangle it is drawn into. */
struct GearSlot {
    Rig::Gear gear;
    QRectF rect;
};

/**
    The layout of a row of gear pictures, as the rig picker's tiles show them: centred, 10 pixels
    apart, on one baseline, all at one scale so the row fits the width, no gear of full height
    taller than the row or than 92 pixels. Gear shorter than the tallest stands smaller in a slot of
    full width. A plain function of its arguments.
*/
namespace GearRow {

constexpr double gap = 10;
constexpr double maxHeight = 92;

/** Nothing when the list is empty or the size leaves no room for a picture. */
std::vector<GearSlot> layout(const std::vector<Rig::Gear>& gear, QSizeF size);

} // namespace GearRow
} // namespace tolvane
