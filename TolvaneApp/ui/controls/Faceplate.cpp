#include "ui/controls/Faceplate.h"

#include "ui/controls/FaceplateDrawing.h"
#include "ui/controls/FaceplateGrain.h"

#include <QPaintEvent>
#include <QPainter>

namespace tolvane {

Faceplate::Faceplate(bool grain, QWidget* parent) : QWidget(parent), grain_(grain) {
    setAttribute(Qt::WA_OpaquePaintEvent);
}

PictureCache::Draw Faceplate::drawing() const {
    return [grain = grain_](QPainter& painter, QSizeF size) {
        FaceplateDrawing::draw(size, grain ? &FaceplateGrain::shared() : nullptr).paint(painter);
    };
}

void Faceplate::prepare() {
    picture_.prepare(QStringLiteral("faceplate"), QSizeF(size()), devicePixelRatioF(), drawing());
}

void Faceplate::resizeEvent(QResizeEvent*) {
    prepare();
}

void Faceplate::paintEvent(QPaintEvent* event) {
    const double ratio = devicePixelRatioF();
    const QImage& picture = picture_.image(QStringLiteral("faceplate"), QSizeF(size()), ratio, drawing());
    QPainter painter(this);
    const QRect exposed = event->rect();
    painter.drawImage(exposed, picture,
                      QRectF(QPointF(exposed.topLeft()) * ratio, QSizeF(exposed.size()) * ratio).toRect());
}

} // namespace tolvane
