#pragma once

#include "ui/paint/DrawList.h"

#include <QColor>
#include <QRectF>
#include <QString>

class QHelpEvent;
class QWidget;

namespace tolvane {

/**
    What the take cards and the takes list share in their rows of small keys: the 16 pixel key with
    its 14 pixel symbol, the colour of a disabled key, the thin progress bar, a press that becomes a
    click only when released on the same part, and the tooltip of the part under the pointer.
*/
namespace KeyRow {

constexpr double keySize = 16;

/** A key whose right edge is `right`, centred on `middle`, 20 high so it is easy to hit. */
QRectF key(double right, double middle, double width = keySize);
/** The box its symbol is drawn in, centred on the key. */
QRectF symbolBox(const QRectF& key);
/** What the focus ring goes round: the symbol with a little air, or a text key's line of text. */
QRectF symbolOutline(const QRectF& key);
QRectF textOutline(const QRectF& key);
/** The corner radius of those outlines. */
constexpr double outlineRadius = 4;
/** How far a key's focus ring reaches beyond the key: the room to leave between a key and its view's edge. */
double ringRoom();
/** `colour` as a disabled key shows it. */
QColor enabledOrDimmed(QColor colour, bool enabled);
/** A progress bar in `track`: the track, and the done part in lime; `done` is held within 0 and 1. */
void addProgress(DrawList& list, const QRectF& track, double done);
/** Shows `help` as the tooltip of `event`, or hides the tooltip when it is empty; what a view's event()
 * returns. */
bool showHelp(QWidget& widget, QHelpEvent& event, const QString& help);

/** The item and part a left button went down on, so that a release elsewhere clicks nothing. */
template <class Part>
class Press {
public:
    void down(int item, Part part) {
        item_ = item;
        part_ = part;
    }
    /** Whether the release on `item` and `part` ends a click; forgets the press either way. */
    bool up(int item, Part part) {
        const bool same = item >= 0 && item == item_ && part == part_;
        item_ = -1;
        part_ = Part{};
        return same;
    }

private:
    int item_ = -1;
    Part part_{};
};

} // namespace KeyRow
} // namespace tolvane
