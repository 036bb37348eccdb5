#pragma once

#include <QPointF>
#include <QRectF>
#include <QSizeF>

namespace tolvane {

/**
    The deck's lengths, all fixed fractions of its size d: the turntable fills a d × d square at
    the left of a 1.12d × d box, with the tone arm's pivot in the strip to its right. Every layer
    computes it from its own drawing area. Angles follow the views' convention: 0 to the right,
    growing clockwise on the screen. A plain value.
*/
struct DeckGeometry {
    /** Width to height of the deck's box. */
    static constexpr double aspect = 1.12;

    double size = 0; ///< d, the smaller of the height and the width / 1.12
    double centerX = 0;
    double centerY = 0;
    double platterRadius = 0; ///< the rim, centre line of the level lights
    double rimWidth = 0;
    double recordRadius = 0;
    double labelRadius = 0; ///< outer edge of the label band
    double hubRadius = 0;   ///< the dark centre disc under the press area
    double pivotX = 0;
    double pivotY = 0;
    double armLength = 0; ///< from the pivot to the stylus

    /** The geometry for a drawing area of `width` × `height`. */
    static DeckGeometry of(double width, double height);
    static DeckGeometry of(QSizeF area) { return of(area.width(), area.height()); }

    QPointF centre() const { return {centerX, centerY}; }
    QPointF pivot() const { return {pivotX, pivotY}; }
    /** The deck's 1.12d × d box. */
    QSizeF box() const { return {size * aspect, size}; }

    /**
        The arm's angle in radians at the pivot, pivot to stylus, for `amount` 0 (up, hanging
        straight down) to 1 (down, the stylus just inside the record's edge), linear in angle.
    */
    double armAngle(double amount) const;
    /** Where the stylus is with the arm at `amount`. */
    QPointF stylus(double amount) const;
};

/** The deck's box for an offered space: the largest of aspect 1.12 that fits, centred in it. */
QRectF deckBox(QSizeF offered);

} // namespace tolvane
