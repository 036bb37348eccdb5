/*
 * Draws the installer background into a DrawList: the faceplate from FaceplateDrawing, then two
 * rounded plates and an arrow between them at absolute coordinates. Because draw is static, the
 * list can be built without a widget; paintEvent only paints it.
 */
#include "ui/snapshot/DiskImageArt.h"

#include "ui/controls/FaceplateDrawing.h"
#include "ui/paint/ContinuousRect.h"
#include "ui/style/Palette.h"

#include <QPainter>

namespace tolvane {
namespace {

void addPlate(DrawList& list, QPointF at) {
    // Each plate is 120 by 32 with corners of radius 8; the left one spans x 100 to 220, the right
    // one 380 to 500, both y 231 to 263.
    const QRectF rect(at, QSizeF(120, 32));
    const auto plate = continuousRoundedRect(rect, 8);
    list.items.push_back(DrawList::Fill{plate, QColor(111, 120, 113)});
    list.items.push_back(
        DrawList::Stroke{plate, StrokeStyle{1}, Qt::white, 1,
                         LinearGradient{rect.topLeft(),
                                        rect.bottomRight(),
                                        {{0, QColor(255, 255, 255, 56)}, {1, QColor(0, 0, 0, 102)}}}});
}

} // namespace

DiskImageArt::DiskImageArt(QWidget* parent) : QWidget(parent) {}

DrawList DiskImageArt::draw(QSizeF size) {
    auto list = FaceplateDrawing::draw(size, nullptr);
    addPlate(list, {100, 231});
    addPlate(list, {380, 231});
    QPainterPath arrow;
    // The shaft runs from x 250 to 350 at y 164, and the head is two strokes meeting at that tip,
    // each reaching back 16 and out 16.
    arrow.moveTo(250, 164);
    arrow.lineTo(350, 164);
    arrow.moveTo(334, 148);
    arrow.lineTo(350, 164);
    arrow.lineTo(334, 180);
    list.items.push_back(
        DrawList::Stroke{arrow, StrokeStyle{5, Qt::RoundCap, Qt::RoundJoin}, Palette::lime()});
    return list;
}

void DiskImageArt::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    draw(size()).paint(painter);
}

} // namespace tolvane
