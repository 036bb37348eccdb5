#pragma once

#include <QImage>
#include <QSizeF>
#include <QString>

#include <functional>
#include <future>

class QPainter;

namespace tolvane {

/**
    A one-picture cache for what is drawn once and then only copied, turned or laid down (a
    faceplate, the deck's base, its label band and tone arm). The picture is kept under its full
    key, the caller's key with the size and the display scale; asking under another full key draws
    afresh and forgets the old picture. A picture the next paint will need can be begun ahead on a
    thread of its own; destroying the cache waits for it. GUI thread only; not copyable.
*/
class PictureCache {
public:
    using Draw = std::function<void(QPainter&, QSizeF)>;

    PictureCache() = default;
    PictureCache(const PictureCache&) = delete;
    PictureCache& operator=(const PictureCache&) = delete;

    /**
        "KEY WxH @S": the size truncated to whole pixels, the scale in its shortest exact form
        with at least one decimal ("take 7 448x400 @2.0").
    */
    static QString fullKey(const QString& key, QSizeF size, double scale);

    /**
        The picture for `key` at `size` and `scale` (pixels a device-independent pixel): the stored
        one when the full key matches, even when that is none, else the one begun ahead under that
        key once it is done, else a transparent picture of size × scale pixels drawn by `draw` with
        the size in device-independent pixels. Null when no picture could be made (an empty size).
    */
    const QImage& image(const QString& key, QSizeF size, double scale, const Draw& draw);

    /**
        Begins the picture image() would draw for the same arguments on a thread of its own, so
        that the GUI thread meanwhile goes on with other work; nothing when that picture is stored
        or one is already under way. `draw` runs on that thread: it holds its inputs by value and
        touches no widget.
    */
    void prepare(const QString& key, QSizeF size, double scale, Draw draw);

    const QString& key() const { return key_; }

private:
    QString key_;
    QImage image_;
    QString aheadKey_;
    std::future<QImage> ahead_;
};

} // namespace tolvane
