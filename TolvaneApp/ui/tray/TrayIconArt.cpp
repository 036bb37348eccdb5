#include "ui/tray/TrayIconArt.h"

#include "ui/style/Palette.h"

#include <QPainter>

#include <algorithm>

namespace tolvane {
namespace {

// The symbol keeps this share of the disc, so the disc shows around it as a rim at 16 pixels.
constexpr double symbolShare = 0.8;

} // namespace

void TrayIconArt::paint(QPainter& painter, Symbol symbol, const QRectF& box) {
    const double side = std::min(box.width(), box.height());
    if (!(side > 0))
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Palette::plate());
    // Half a pixel in from the edge, where a tray's scaling would cut the disc's antialiasing.
    const double radius = std::max(0.0, side / 2 - 0.5);
    painter.drawEllipse(box.center(), radius, radius);
    painter.restore();
    const double inner = side * symbolShare;
    Symbols::paint(painter, symbol,
                   QRectF(box.center() - QPointF(inner / 2, inner / 2), QSizeF(inner, inner)),
                   symbol == Symbol::stopCircleFill ? Palette::red() : Palette::chalk());
}

QImage TrayIconArt::image(Symbol symbol, int size) {
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    paint(painter, symbol, QRectF(0, 0, size, size));
    return image;
}

} // namespace tolvane
