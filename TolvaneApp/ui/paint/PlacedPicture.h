#pragma once

#include <QImage>
#include <QRect>
#include <QRegion>
#include <QString>

#include <functional>

class QPainter;

namespace tolvane {

/**
    A picture laid down once where a widget shows it, on the screen's own pixel grid, and from
    then on only copied: what a widget draws alike from paint to paint (the deck's base, its label
    band and arm while they stand) is drawn into it through the very transform the widget's paint
    would use, so a copy gives the pixels drawing it there would, without resampling. It is drawn
    again only when its key changes (what it shows, its place, the scale). Copies go rectangle by
    rectangle in whole pixels and drawing goes in bands of rows, so Qt's raster engine does both on
    the calling thread instead of waking its thread pool. GUI thread only; not copyable.
*/
class PlacedPicture {
public:
    /** Paints the picture in the widget's own, device-independent coordinates. */
    using Draw = std::function<void(QPainter&)>;

    PlacedPicture() = default;
    PlacedPicture(const PlacedPicture&) = delete;
    PlacedPicture& operator=(const PlacedPicture&) = delete;

    /**
        Draws the picture anew unless it is kept under `key` already: `draw` paints within `area`
        of the widget's coordinates (what it paints beyond is cut off), at `scale` pixels a
        device-independent pixel, onto transparency. True when it drew.
    */
    bool place(const QString& key, const QRectF& area, double scale, const Draw& draw);
    /**
        As place(), onto the widget's `ground` (the pixels beneath it, in its device pixels from
        its top-left corner) instead of transparency: the picture then hides what lies below.
    */
    bool place(const QString& key, const QRectF& area, double scale, const Draw& draw, const QImage& ground);

    /**
        Copies the picture where it lies within `region` (the widget's coordinates) onto `painter`,
        a painter on the widget at the scale the picture was placed at. Nothing before place().
    */
    void blit(QPainter& painter, const QRegion& region) const;

    /** The widget's area the picture covers, in whole device-independent pixels. */
    QRect area() const;
    /** The picture's pixels (at a ratio of one), the widget's device pixel of their top-left one, and the
     * scale. */
    const QImage& pixels() const { return pixels_; }
    QPoint origin() const { return origin_; }
    double scale() const { return scale_; }
    /**
        A painter on `image`, a picture of the same place (a copy of pixels()), drawing in the
        widget's coordinates as place() draws.
    */
    void paintOver(QImage& image, const Draw& draw) const;
    const QString& key() const { return key_; }
    /** Pictures drawn so far. */
    int draws() const { return draws_; }
    /** Forgets the picture: the next place() draws. */
    void clear();

    /**
        Copies `pixels`, whose top-left pixel lies on the widget's device pixel `origin`, where they
        lie within `region` (the widget's device-independent coordinates) onto `painter`, a painter
        on the widget at `scale`. The image's own device pixel ratio is not looked at. Pixels all
        `opaque` are copied as they are, without blending them with what lies below.
    */
    static void blit(QPainter& painter, const QImage& pixels, QPoint origin, double scale,
                     const QRegion& region, bool opaque = false);

private:
    QString key_;
    QImage pixels_;
    QPoint origin_; ///< in the widget's device pixels
    double scale_ = 1;
    int draws_ = 0;
};

} // namespace tolvane
