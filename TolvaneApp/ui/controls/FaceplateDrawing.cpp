/*
 * Builds the faceplate as a DrawList: a diagonal three-stop gradient over the whole size, then,
 * when the grain is non-null, that texture tiled inside a clip and a translucent screen-blend
 * layer.
 */
#include "ui/controls/FaceplateDrawing.h"

#include "ui/style/Palette.h"

#include <cmath>

namespace tolvane {

DrawList FaceplateDrawing::draw(QSizeF size, const QImage* grain) {
    const QRectF bounds(QPointF(0, 0), size);
    QPainterPath area;
    area.addRect(bounds);
    DrawList list;
    list.items.push_back(
        DrawList::Fill{area, LinearGradient{bounds.topLeft(),
                                            bounds.bottomRight(),
                                            {{0, QColor::fromRgbF(0.086f, 0.1f, 0.086f)},
                                             {0.5, Palette::plate()},
                                             {1, QColor::fromRgbF(0.016f, 0.02f, 0.016f)}}}});
    if (!grain || grain->isNull())
        return list;
    const QSizeF tile = grain->deviceIndependentSize();
    list.items.push_back(DrawList::BeginClip{area});
    list.items.push_back(DrawList::BeginLayer{grainOpacity, BlendMode::screen});
    // Tiles step by the texture's device-independent size until they pass the edge: 192 pixels at
    // scale 2 step 96, so a width of 200 takes columns at 0, 96 and 192, the last one clipped.
    for (double y = 0; y < size.height(); y += tile.height())
        for (double x = 0; x < size.width(); x += tile.width())
            list.items.push_back(DrawList::Image{*grain, QTransform::fromTranslate(x, y)});
    list.items.push_back(DrawList::EndLayer{});
    list.items.push_back(DrawList::EndClip{});
    return list;
}

} // namespace tolvane
