/*
 * Keeps one drawn picture, named by a key plus the whole-pixel size and the scale, and redraws it
 * in image() only when that name changes. prepare() can draw a picture on another thread ahead of
 * time; the next image() call waits for it and keeps it only if its name matches the one asked
 * for. Both calls share the pending result and its name.
 */
#include "ui/paint/PictureCache.h"

#include <QPainter>

#include <charconv>
#include <cmath>
#include <system_error>

namespace tolvane {
namespace {

// to_chars gives the shortest form; whole numbers gain ".0" (2 becomes "2.0"), while exponents,
// nan and inf stay as written.
QString decimal(double value) {
    char text[32];
    const auto end = std::to_chars(text, text + sizeof text, value).ptr;
    QString written = QString::fromLatin1(text, end - text);
    if (!written.contains(QLatin1Char('.')) && !written.contains(QLatin1Char('e')) &&
        !written.contains(QLatin1Char('n')) && !written.contains(QLatin1Char('i')))
        written += QStringLiteral(".0");
    return written;
}

// Truncates, so widths 10.2 and 10.7 share the key part "10".
QString whole(double value) {
    return QString::number(static_cast<long long>(std::trunc(value)));
}

QImage drawn(QSizeF size, double scale, const PictureCache::Draw& draw) {
    // Rounds up: 10.2 wide at scale 2 needs 21 pixels.
    const QSize pixels(static_cast<int>(std::ceil(size.width() * scale)),
                       static_cast<int>(std::ceil(size.height() * scale)));
    if (pixels.isEmpty() || !std::isfinite(scale) || scale <= 0)
        return {};
    QImage picture(pixels, QImage::Format_ARGB32_Premultiplied);
    if (picture.isNull())
        return {};
    picture.setDevicePixelRatio(scale);
    picture.fill(Qt::transparent);
    {
        QPainter painter(&picture);
        draw(painter, size);
    }
    return picture;
}

} // namespace

QString PictureCache::fullKey(const QString& key, QSizeF size, double scale) {
    return key + QLatin1Char(' ') + whole(size.width()) + QLatin1Char('x') + whole(size.height()) +
           QStringLiteral(" @") + decimal(scale);
}

const QImage& PictureCache::image(const QString& key, QSizeF size, double scale, const Draw& draw) {
    QString full = fullKey(key, size, scale);
    if (ahead_.valid()) {
        // get() blocks until the drawing ends and empties ahead_, so prepare() may start another.
        QImage picture = ahead_.get();
        if (aheadKey_ == full) {
            key_ = std::move(aheadKey_);
            image_ = std::move(picture);
        }
    }
    if (full == key_)
        return image_;
    key_ = std::move(full);
    image_ = drawn(size, scale, draw);
    return image_;
}

void PictureCache::prepare(const QString& key, QSizeF size, double scale, Draw draw) {
    QString full = fullKey(key, size, scale);
    // Only one drawing runs ahead at a time; later requests are dropped.
    if (full == key_ || ahead_.valid())
        return;
    try {
        ahead_ = std::async(std::launch::async,
                            [size, scale, draw = std::move(draw)] { return drawn(size, scale, draw); });
        aheadKey_ = std::move(full);
    } catch (const std::system_error&) {
        // No thread to spare: the paint draws the picture itself.
    }
}

} // namespace tolvane
