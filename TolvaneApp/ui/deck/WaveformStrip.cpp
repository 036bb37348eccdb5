#include "ui/deck/WaveformStrip.h"

#include "ui/deck/WaveformDrawing.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QPainter>

#include <cmath>

namespace tolvane {
namespace {

class HiddenAccessible final : public QAccessibleWidget {
public:
    explicit HiddenAccessible(QWidget* widget) : QAccessibleWidget(widget, QAccessible::Graphic) {}

    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        state.invisible = true;
        return state;
    }
};

QAccessibleInterface* stripAccessible(const QString&, QObject* object) {
    if (auto* strip = dynamic_cast<WaveformStrip*>(object))
        return new HiddenAccessible(strip);
    return nullptr;
}

} // namespace

WaveformStrip::WaveformStrip(double height, QWidget* parent) : QWidget(parent) {
    static const bool installed = (QAccessible::installFactory(stripAccessible), true);
    (void)installed;
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setDrawingHeight(height);
}

void WaveformStrip::setHistory(std::vector<float> history) {
    if (history == history_)
        return;
    history_ = std::move(history);
    // The rounded ground around the bars stays: only the bars and the guides beneath them.
    update(QRectF(WaveformDrawing::horizontalPadding, WaveformDrawing::verticalPadding,
                  width() - 2 * WaveformDrawing::horizontalPadding, height_)
               .toAlignedRect()
               .adjusted(-1, -1, 1, 1));
}

void WaveformStrip::setDrawingHeight(double height) {
    height_ = height;
    setFixedHeight(static_cast<int>(std::ceil(height + 2 * WaveformDrawing::verticalPadding)));
    update();
}

QSize WaveformStrip::sizeHint() const {
    return {320, height()};
}

void WaveformStrip::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    WaveformDrawing::background(size()).paint(painter);
    painter.translate(WaveformDrawing::horizontalPadding, WaveformDrawing::verticalPadding);
    WaveformDrawing::canvas(history_, width() - 2 * WaveformDrawing::horizontalPadding, height_)
        .paint(painter);
}

} // namespace tolvane
