/*
 * A widget that paints the draw list its painting returns for the size left inside the content
 * offset, shifting the painter by that offset so the drawing may reach into the margin.
 */
#include "ui/guide/GuideCanvas.h"

#include <QPaintEvent>
#include <QPainter>

namespace tolvane {

GuideCanvas::GuideCanvas(Painting painting, QWidget* parent)
    : QWidget(parent), painting_(std::move(painting)) {
    timer_.setInterval(1000 / 30);
    timer_.setTimerType(Qt::PreciseTimer);
    // Each timeout only schedules a repaint, and the timer runs only after setRunning(true).
    connect(&timer_, &QTimer::timeout, this, qOverload<>(&QWidget::update));
}

void GuideCanvas::setRunning(bool running) {
    if (running == timer_.isActive())
        return;
    if (running)
        timer_.start();
    else
        timer_.stop();
    update();
}

void GuideCanvas::setContentOffset(QPointF offset) {
    if (offset == offset_)
        return;
    offset_ = offset;
    update();
}

DrawList GuideCanvas::drawing() const {
    return painting_(QSizeF(size()) - QSizeF(2 * offset_.x(), 2 * offset_.y()));
}

void GuideCanvas::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.translate(offset_);
    drawing().paint(painter);
}

} // namespace tolvane
