#pragma once

#include <QImage>
#include <QSizeF>
#include <QString>

#include <functional>

class QPainter;

namespace tolvane {

/**
    A one-picture cache for the parts of the deck that are drawn once and then only turned (the
    label band, the tone arm) or only laid down (the base). The picture is kept under its full
    key, the caller's key with the size and the display scale; asking under another full key draws
    afresh and forgets the old picture. GUI thread only; not copyable.
*/
class DeckBitmap {
public:
    using Draw = std::function<void(QPainter&, QSizeF)>;

    DeckBitmap() = default;
    DeckBitmap(const DeckBitmap&) = delete;
    DeckBitmap& operator=(const DeckBitmap&) = delete;

    /**
        "KEY WxH @S": the size truncated to whole pixels, the scale in its shortest exact form
        with at least one decimal ("take 7 448x400 @2.0").
    */
    static QString fullKey(const QString& key, QSizeF size, double scale);

    /**
        The picture for `key` at `size` and `scale` (pixels a device-independent pixel): the stored
        one when the full key matches, even when that is none, else a transparent picture of
        size × scale pixels drawn by `draw` with the size in device-independent pixels. Null when
        no picture could be made (an empty size).
    */
    const QImage& image(const QString& key, QSizeF size, double scale, const Draw& draw);

    const QString& key() const { return key_; }

private:
    QString key_;
    QImage image_;
};

} // namespace tolvane
