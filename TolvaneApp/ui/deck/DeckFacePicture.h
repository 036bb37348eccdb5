#pragma once

#include "ui/deck/DeckGeometry.h"
#include "ui/deck/DeckLights.h"
#include "ui/paint/DrawList.h"

#include <QImage>
#include <QPainterPath>
#include <QRegion>

#include <vector>

class QPainter;

namespace tolvane {

class PlacedPicture;

/**
    The deck's face as the widget shows it: the base with the level lights and the seconds ring's
    ticks on it, kept up to date piece by piece. Two pictures of the base laid down where the widget
    shows it, one with every light lit and one with every light dim, are drawn once a size, with
    the light each of their pixels belongs to (the lights never share a pixel); a light that goes
    on or off copies its own pixels from the picture that shows it so, and a tick that changes its
    colour is drawn again on the base beneath it. A change of levels so costs a copy of a few
    pixels rather than arcs stroked again, and nothing that moves over the face draws the face's
    pieces again. The ticks may lie below the label band here: its picture is clear over the hub.
    GUI thread only; not copyable.
*/
class DeckFacePicture {
public:
    DeckFacePicture() = default;
    DeckFacePicture(const DeckFacePicture&) = delete;
    DeckFacePicture& operator=(const DeckFacePicture&) = delete;

    /**
        Draws the pictures over `base` for the lights on `arcs` (the deck's box at `box` in the
        widget) and shows `lights` and `ticks` (the seconds ring's strokes, in the deck's box).
    */
    void build(const PlacedPicture& base, const DeckGeometry& geometry, QPointF box,
               const std::vector<QPainterPath>& arcs, const std::vector<DeckLight>& lights,
               const DrawList& ticks);
    bool built() const { return !shown_.isNull(); }

    /** Shows `lights` and `ticks`, each as it is now; nothing before build(). */
    void show(const std::vector<DeckLight>& lights, const DrawList& ticks);

    /** Copies what lies in `region` onto a painter on the widget; `opaque` when it hides what lies below. */
    void blit(QPainter& painter, const QRegion& region, bool opaque) const;

private:
    /** Copies light `index`'s pixels from the picture for `lit`. */
    void copyLight(std::size_t index, bool lit);
    /** The pixels, in the pictures, that `item` touches. */
    QRect extentOf(const DrawList::Item& item) const;
    /** Draws `items` onto the face, on the widget's pixel grid. */
    void paint(const DrawList& items, const QRect& within);

    QImage base_;
    QImage lit_;
    QImage dim_;
    QImage shown_;
    QImage owner_;               ///< per pixel 0, or the number of the light it belongs to, from 1
    std::vector<QRect> extents_; ///< each light's pixels, in the pictures
    std::vector<bool> litNow_;
    DrawList ticks_;
    QPointF box_;
    QPoint origin_;
    double scale_ = 1;
};

} // namespace tolvane
