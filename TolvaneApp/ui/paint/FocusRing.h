#pragma once

#include "ui/paint/DrawList.h"

#include <QRectF>

class QPainter;

namespace tolvane {

/**
    The ring that shows which control the keyboard is on, in the faceplate's manner: a lime line,
    lit like the deck's lamps with a soft glow of its own colour, running `gap` pixels outside the
    control's outline and following its corners. Every control that takes focus draws it, over
    itself, while it has the focus (and only then); a painted key inside a larger view draws it
    around the key's own outline.

    `control` is the control's outline in the painter's (or the list's) pixels, `radius` its
    corner radius: a round control passes half its side. The ring reaches `reach` pixels beyond
    the outline, so the control must leave that much room around itself inside its widget, or
    pass an outline shrunk by `reach` to keep the ring within its own bounds. Pure; GUI thread
    for paint().
*/
namespace FocusRing {

/** Between the control's outline and the middle of the ring's line. */
inline constexpr double gap = 2.5;
inline constexpr double lineWidth = 1.5;
/** How far the ring and its glow reach beyond the control's outline. */
inline constexpr double reach = 8;
/**
    Between a control's words and the outline its ring runs round, where the words fill the
    control: every text control keeps this room, so its ring stands as far from its words as any.
*/
inline constexpr double textRoom = 2;

DrawList draw(const QRectF& control, double radius);
void paint(QPainter& painter, const QRectF& control, double radius);

} // namespace FocusRing
} // namespace tolvane
