#include "ui/paint/PlacedPicture.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace tolvane {
namespace {

/**
    Qt's raster engine hands an image drawn over more than about 96 spans (rows, and pieces of rows
    at antialiased edges) to its thread pool and waits for it; bands this high stay under that.
*/
constexpr int bandRows = 32;

/** `rect` of the widget's coordinates in its device pixels, grown to whole ones. */
QRect devicePixels(const QRectF& rect, double scale) {
    return QRectF(rect.topLeft() * scale, rect.size() * scale).toAlignedRect();
}

} // namespace

bool PlacedPicture::place(const QString& key, const QRectF& area, double scale, const Draw& draw) {
    return place(key, area, scale, draw, QImage());
}

bool PlacedPicture::place(const QString& key, const QRectF& area, double scale, const Draw& draw,
                          const QImage& ground) {
    if (key == key_ && !key_.isEmpty())
        return false;
    key_ = key;
    scale_ = scale;
    const QRect pixels = devicePixels(area, scale);
    origin_ = pixels.topLeft();
    ++draws_;
    if (pixels.isEmpty() || !std::isfinite(scale) || scale <= 0) {
        pixels_ = QImage();
        return true;
    }
    // The same size again (the label band as it turns) keeps its memory.
    if (pixels_.size() != pixels.size())
        pixels_ = QImage(pixels.size(), QImage::Format_ARGB32_Premultiplied);
    if (pixels_.isNull())
        return true;
    pixels_.fill(Qt::transparent);
    if (!ground.isNull()) {
        QPainter painter(&pixels_);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawImage(QPoint(), ground, QRect(origin_, pixels.size()));
    }
    paintOver(pixels_, draw);
    return true;
}

void PlacedPicture::paintOver(QImage& image, const Draw& draw) const {
    QPainter painter(&image);
    const QTransform widget =
        QTransform::fromScale(scale_, scale_) * QTransform::fromTranslate(-origin_.x(), -origin_.y());
    for (int top = 0; top < image.height(); top += bandRows) {
        painter.save();
        painter.setClipRect(QRect(0, top, image.width(), bandRows));
        painter.setTransform(widget);
        draw(painter);
        painter.restore();
    }
}

void PlacedPicture::blit(QPainter& painter, const QRegion& region) const {
    if (!pixels_.isNull())
        blit(painter, pixels_, origin_, scale_, region);
}

QRect PlacedPicture::area() const {
    if (pixels_.isNull())
        return {};
    return QRectF(QPointF(origin_) / scale_, QSizeF(pixels_.size()) / scale_).toAlignedRect();
}

void PlacedPicture::clear() {
    key_.clear();
    pixels_ = QImage();
}

void PlacedPicture::blit(QPainter& painter, const QImage& pixels, QPoint origin, double scale,
                         const QRegion& region, bool opaque) {
    if (pixels.isNull())
        return;
    // The same pixels at a ratio of one, without a copy: an image with another ratio is resampled.
    // Opaque premultiplied pixels read the same without their alpha, and are then only copied.
    const bool plainCopy = opaque && pixels.format() == QImage::Format_ARGB32_Premultiplied;
    const QImage plain(pixels.constBits(), pixels.width(), pixels.height(), pixels.bytesPerLine(),
                       plainCopy ? QImage::Format_RGB32 : pixels.format());
    const QRect covered(origin, pixels.size());
    painter.save();
    // In the widget's device pixels: the painter's whole transform becomes a plain translation.
    painter.resetTransform();
    painter.scale(1 / scale, 1 / scale);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    for (const QRect& rect : region) {
        // A clip of one rectangle keeps the copy on the raster engine's own fast path.
        const QRect part = devicePixels(rect, scale) & covered;
        if (part.isEmpty())
            continue;
        painter.setClipRect(part);
        painter.drawImage(part.topLeft(), plain, part.translated(-origin));
    }
    painter.restore();
}

} // namespace tolvane
