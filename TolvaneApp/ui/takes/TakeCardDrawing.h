#pragma once

#include "ui/paint/DrawList.h"
#include "ui/paint/Symbols.h"
#include "ui/takes/TakeCardState.h"

#include <QPointF>
#include <QRectF>

#include <vector>

class QPainter;

namespace tolvane {

/** A symbol that a picture draws after its draw list. */
struct SymbolMark {
    Symbol symbol;
    QRectF box;
    QColor colour;
};

/** A draw list with the symbols of its keys on top. */
struct KeyedPicture {
    DrawList list;
    std::vector<SymbolMark> symbols;

    void paint(QPainter& painter) const;
};

/** The parts of a take card a pointer can hit. */
enum class CardPart { none, shape, clipReading, mixcloudLink, play, mixcloudKey, share, menu };

/**
    Where everything sits on a take card of a given width, in the card's own pixels: 16 around
    the content, the header row, 12, the 56 pixel set shape, 12, the footer. In the header the
    date and the time of day sit on the left, the length on the right. In the footer the clip
    reading and the "ON MIXCLOUD" link sit on the left, the keys on the right (Play or Pause,
    "MIXCLOUD", Share, the menu key, 14 apart) with the 80 pixel progress bar before them while
    the take exports. Items on the right keep their size; the texts on the left give way, cut
    with an ellipsis, so that at least the row's spacing stays between the two sides and nothing
    overlaps. A part that is not shown has an empty rectangle; a text's rectangle is as wide as
    what of it is drawn.
*/
struct TakeCardLayout {
    static constexpr double height = 156;
    static constexpr double padding = 16;
    static constexpr double shapeHeight = 56;

    double width = 0;
    double headerBaseline = 0;
    double footerMiddle = 0;
    QRectF date;
    QRectF time;
    QRectF length;
    QRectF shape;
    QRectF clipReading;
    QRectF mixcloudLink;
    QRectF progress;
    QRectF play;
    QRectF mixcloudKey;
    QRectF share;
    QRectF menu;

    static TakeCardLayout of(const TakeCardState& state, double width);
    /** The part at `point`; none outside every part. */
    CardPart partAt(QPointF point) const;
};

/** What a take card draws: its frame, header texts, set shape, clip reading, link, progress and keys. */
namespace TakeCardDrawing {

KeyedPicture draw(const TakeCardState& state, const TakeCardLayout& layout);
/**
    All of draw() but the set shape, for a view that paints the shape from a cache: it changes only
    with the overview, the played fraction and the width.
*/
KeyedPicture drawAroundShape(const TakeCardState& state, const TakeCardLayout& layout);
/** The set shape alone, in the card's pixels. */
DrawList drawShape(const TakeCardState& state, const TakeCardLayout& layout);
/** The tooltip of a part, empty for none. */
QString help(const TakeCardState& state, CardPart part);

} // namespace TakeCardDrawing

/** Adds `from`'s items to `into` moved by `offset`. */
void appendMoved(DrawList& into, const DrawList& from, QPointF offset);

} // namespace tolvane
