#pragma once

#include "ui/paint/DrawList.h"

#include <QRectF>

namespace tolvane {

/**
    The faceplate's scroll bar: no arrows and no bevel, a narrow slot cut into the plate along the
    bar and a capsule riding in it, like a fader's cap in its track; brighter while the pointer is
    over it and chalk while it is dragged. A bar with nothing to scroll draws nothing, so a view
    that fits shows no bar. `bar` is the bar's whole rectangle and `slider` the cap's (as the style
    places it), in the painter's pixels. Pure.
*/
namespace ScrollBarDrawing {

/** How wide the bar is across its length. */
inline constexpr int extent = 10;
/** The cap is never shorter than this, so it can be taken on a long page. */
inline constexpr int sliderMinimum = 28;
inline constexpr double slotWidth = 4;
inline constexpr double capWidth = 6;

enum class Cap { resting, hovered, dragged };

DrawList draw(const QRectF& bar, const QRectF& slider, Qt::Orientation orientation, Cap cap, bool scrolls);

} // namespace ScrollBarDrawing
} // namespace tolvane
