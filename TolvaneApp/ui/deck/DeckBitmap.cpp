/*
 * Caches one rendered QImage under a full key built from the caller's key, the size and the scale.
 * A matching full key returns the stored image; any other key drops it, makes a transparent
 * picture at the device's pixel count and lets the caller's draw function paint it in
 * device-independent units.
 */
#include "ui/deck/DeckBitmap.h"

#include <QPainter>

#include <charconv>
#include <cmath>

namespace tolvane {
namespace {

QString decimal(double value) {
    char text[32];
    const auto end = std::to_chars(text, text + sizeof text, value).ptr;
    QString written = QString::fromLatin1(text, end - text);
    // to_chars writes the shortest form that reads back exactly, so 2 comes out as "2"; ".0" is
    // added unless the text already has a point or an exponent or reads nan or inf.
    if (!written.contains(QLatin1Char('.')) && !written.contains(QLatin1Char('e')) &&
        !written.contains(QLatin1Char('n')) && !written.contains(QLatin1Char('i')))
        written += QStringLiteral(".0");
    return written;
}

QString whole(double value) {
    return QString::number(static_cast<long long>(std::trunc(value)));
}

} // namespace

QString DeckBitmap::fullKey(const QString& key, QSizeF size, double scale) {
    return key + QLatin1Char(' ') + whole(size.width()) + QLatin1Char('x') + whole(size.height()) +
           QStringLiteral(" @") + decimal(scale);
}

const QImage& DeckBitmap::image(const QString& key, QSizeF size, double scale, const Draw& draw) {
    QString full = fullKey(key, size, scale);
    // This matches even when the stored image is null, so a picture that could not be made is not
    // retried under the same key.
    if (full == key_)
        return image_;
    key_ = std::move(full);
    // The old image is dropped before drawing, so any early return leaves a null image under the
    // new key.
    image_ = QImage();
    // Pixel counts round up: a 100.5-wide deck at scale 2 gets 201 pixels.
    const QSize pixels(static_cast<int>(std::ceil(size.width() * scale)),
                       static_cast<int>(std::ceil(size.height() * scale)));
    if (pixels.isEmpty() || !std::isfinite(scale) || scale <= 0)
        return image_;
    QImage picture(pixels, QImage::Format_ARGB32_Premultiplied);
    if (picture.isNull())
        return image_;
    // The device pixel ratio lets draw work in device-independent units: at scale 2 a 448 × 400
    // size fills 896 × 800 pixels.
    picture.setDevicePixelRatio(scale);
    picture.fill(Qt::transparent);
    {
        QPainter painter(&picture);
        draw(painter, size);
    }
    image_ = std::move(picture);
    return image_;
}

} // namespace tolvane
