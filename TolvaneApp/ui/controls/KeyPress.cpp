/*
 * Paints the key's content as given while it is up. While it is held down, it paints the content
 * into an offscreen layer, darkens that layer pixel by pixel and draws it one pixel lower. Hosts
 * supply the content through setContent() or by overriding paintContent().
 */
#include "ui/controls/KeyPress.h"

#include "ui/controls/FocusStop.h"
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace tolvane {

KeyPress::KeyPress(QWidget* parent, double ringRadius) : QAbstractButton(parent) {
    FocusStop::install(*this, ringRadius);
}

void KeyPress::setContent(Content content) {
    content_ = std::move(content);
    update();
}

void KeyPress::shiftBrightness(QImage& image, double shift) {
    if (image.format() != QImage::Format_ARGB32_Premultiplied)
        image.convertTo(QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < image.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const int alpha = qAlpha(row[x]);
            if (alpha == 0)
                continue;
            // Premultiplied: the shift of a colour component weighs as much as the pixel covers.
            const int delta = static_cast<int>(std::lround(shift * alpha));
            // Clamping to alpha keeps the premultiplied rule that no colour component exceeds its
            // pixel's opacity. With shift -0.04 and alpha 255, delta is lround(-10.2) = -10, so a
            // red of 5 becomes 0 and a red of 200 becomes 190.
            const auto shifted = [&](int value) { return std::clamp(value + delta, 0, alpha); };
            row[x] = qRgba(shifted(qRed(row[x])), shifted(qGreen(row[x])), shifted(qBlue(row[x])), alpha);
        }
    }
}

void KeyPress::paintContent(QPainter& painter, QSizeF size) {
    if (content_)
        content_(painter, size);
}

void KeyPress::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (!isDown()) {
        paintContent(painter, size());
        return;
    }
    // The shift applies to the drawn content as a whole, so it is painted into a layer first.
    const double ratio = devicePixelRatioF();
    // The layer is sized in device pixels so a high-DPI screen stays sharp, and the ratio set next
    // lets its painter and drawImage work in logical pixels. The layer starts uninitialised, hence
    // the transparent fill.
    QImage layer((QSizeF(size()) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    layer.setDevicePixelRatio(ratio);
    layer.fill(Qt::transparent);
    {
        QPainter layerPainter(&layer);
        paintContent(layerPainter, size());
    }
    shiftBrightness(layer, pressedBrightness);
    painter.drawImage(QPointF(0, pressedOffset), layer);
}

} // namespace tolvane
