/*
 * A fixed-height widget that paints the level history through WaveformDrawing. Without a faceplate
 * picture, each paint draws the background and canvas anew. With one, the faceplate, background
 * and guides are baked into beneath_ when the ground moves, and each paint copies that picture and
 * draws only the bars. An accessibility factory reports the strip as an invisible graphic.
 */
#include "ui/deck/WaveformStrip.h"

#include "ui/deck/WaveformDrawing.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QPaintEvent>
#include <QPainter>

#include <cmath>

namespace tolvane {
namespace {

// Reports the widget as a graphic with the invisible flag set, on top of whatever state the base
// interface gives.
class HiddenAccessible final : public QAccessibleWidget {
public:
    explicit HiddenAccessible(QWidget* widget) : QAccessibleWidget(widget, QAccessible::Graphic) {}

    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        state.invisible = true;
        return state;
    }
};

// Qt asks the installed factory about objects; anything that is not a strip gets nullptr and is
// left to the others.
QAccessibleInterface* stripAccessible(const QString&, QObject* object) {
    if (auto* strip = dynamic_cast<WaveformStrip*>(object))
        return new HiddenAccessible(strip);
    return nullptr;
}

} // namespace

WaveformStrip::WaveformStrip(double height, QWidget* parent) : QWidget(parent) {
    // The static initialiser installs the factory once per process, however many strips are made.
    static const bool installed = (QAccessible::installFactory(stripAccessible), true);
    (void)installed;
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setDrawingHeight(height);
}

void WaveformStrip::setHistory(std::vector<float> history) {
    if (history == history_)
        return;
    // The history is taken by value and moved in, so a caller passing a temporary gives up its
    // vector without a copy.
    history_ = std::move(history);
    // The rounded ground around the bars stays: only the bars and the guides beneath them.
    update(drawingArea().toAlignedRect().adjusted(-1, -1, 1, 1));
}

void WaveformStrip::setOnFaceplate(bool onFaceplate) {
    ground_.setOn(*this, onFaceplate);
}

QRectF WaveformStrip::drawingArea() const {
    return {WaveformDrawing::horizontalPadding, WaveformDrawing::verticalPadding,
            width() - 2 * WaveformDrawing::horizontalPadding, height_};
}

void WaveformStrip::setDrawingHeight(double height) {
    height_ = height;
    // The widget's height is the drawing height plus both paddings, rounded up: a 30-pixel area
    // makes a 50-pixel strip, and 30.5 makes 51.
    setFixedHeight(static_cast<int>(std::ceil(height + 2 * WaveformDrawing::verticalPadding)));
    update();
}

QSize WaveformStrip::sizeHint() const {
    return {320, height()};
}

void WaveformStrip::paintEvent(QPaintEvent* event) {
    const QRectF area = drawingArea();
    // A new ground picture rebuilds the baked layer. A null one leaves beneath_ cleared, and the
    // paint falls back to drawing everything itself.
    if (const std::optional<QImage> ground = ground_.moved(*this)) {
        beneath_.clear();
        if (!ground->isNull())
            beneath_.place(
                QStringLiteral("beneath"), QRectF(rect()), devicePixelRatioF(),
                [&](QPainter& painter) {
                    WaveformDrawing::background(size()).paint(painter);
                    painter.translate(area.topLeft());
                    WaveformDrawing::guides(area.width(), area.height()).paint(painter);
                },
                *ground);
    }
    QPainter painter(this);
    // The guides are already in the baked picture, so only the bars go on top of it; canvas here
    // would draw the guides twice.
    if (!beneath_.pixels().isNull()) {
        PlacedPicture::blit(painter, beneath_.pixels(), beneath_.origin(), beneath_.scale(), event->region(),
                            true);
        painter.translate(area.topLeft());
        WaveformDrawing::bars(history_, area.width(), area.height()).paint(painter);
        return;
    }
    // The fallback path with no baked picture: the background, then the guides and bars in the
    // drawing area's coordinates.
    WaveformDrawing::background(size()).paint(painter);
    painter.translate(area.topLeft());
    WaveformDrawing::canvas(history_, area.width(), area.height()).paint(painter);
}

} // namespace tolvane
