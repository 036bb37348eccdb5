#include "ui/controls/Faceplate.h"

#include "ui/controls/FaceplateDrawing.h"
#include "ui/controls/FaceplateGrain.h"

#include <QPaintEvent>
#include <QPainter>

namespace tolvane {

Faceplate::Faceplate(bool grain, QWidget* parent) : QWidget(parent), grain_(grain) {
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void Faceplate::paintEvent(QPaintEvent* event) {
    const double ratio = devicePixelRatioF();
    if (picture_.isNull() || picture_.deviceIndependentSize() != QSizeF(size()) ||
        picture_.devicePixelRatio() != ratio) {
        picture_ = QPixmap((QSizeF(size()) * ratio).toSize());
        picture_.setDevicePixelRatio(ratio);
        picture_.fill(Qt::transparent);
        QPainter painter(&picture_);
        FaceplateDrawing::draw(size(), grain_ ? &FaceplateGrain::shared() : nullptr).paint(painter);
    }
    QPainter painter(this);
    const QRect exposed = event->rect();
    painter.drawPixmap(exposed, picture_,
                       QRectF(QPointF(exposed.topLeft()) * ratio, QSizeF(exposed.size()) * ratio).toRect());
}

} // namespace tolvane
