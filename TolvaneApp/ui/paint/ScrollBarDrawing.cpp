#include "ui/paint/ScrollBarDrawing.h"

#include "ui/style/Palette.h"

namespace tolvane::ScrollBarDrawing {
namespace {

/** `rect` narrowed across the bar to `width`, centred, and shortened by `inset` at both ends. */
QRectF across(const QRectF& rect, Qt::Orientation orientation, double width, double inset) {
    if (orientation == Qt::Vertical) {
        const double x = rect.center().x() - width / 2;
        return {x, rect.top() + inset, width, std::max(0.0, rect.height() - 2 * inset)};
    }
    const double y = rect.center().y() - width / 2;
    return {rect.left() + inset, y, std::max(0.0, rect.width() - 2 * inset), width};
}

struct CapLook {
    const QColor& colour;
    double opacity;
};

CapLook lookOf(Cap cap) {
    switch (cap) {
    case Cap::dragged:
        return {Palette::chalk(), 0.9};
    case Cap::hovered:
        return {Palette::grey(), 1};
    case Cap::resting:
        break;
    }
    return {Palette::grey(), 0.7};
}

} // namespace

DrawList draw(const QRectF& bar, const QRectF& slider, Qt::Orientation orientation, Cap cap, bool scrolls) {
    DrawList list;
    if (!scrolls)
        return list;
    // The slot is darker than the ink card and the faceplate alike, so it reads on both.
    list.items.push_back(
        DrawList::Box{across(bar, orientation, slotWidth, 2), slotWidth / 2, Palette::plate(), 0.8});
    const CapLook look = lookOf(cap);
    list.items.push_back(
        DrawList::Box{across(slider, orientation, capWidth, 1), capWidth / 2, look.colour, look.opacity});
    return list;
}

} // namespace tolvane::ScrollBarDrawing
