#pragma once

#include "ui/deck/DeckGeometry.h"
#include "ui/paint/DrawList.h"

namespace tolvane {

/**
    Everything on the deck that never changes, drawn once for each size: the platter well, the
    record with its grooves and its sheen, the dark hub, the printed level scale around the
    platter (the target zone's arcs, four numbers and the channel letters) and the arm's rest.
*/
namespace DeckBaseDrawing {

/** The scale's font size: 0.034 of the deck, at least 10. */
double scaleFontSize(double size);
/** The grooves' radii, from just outside the label band to 2 short of the record's edge. */
std::vector<double> grooveRadii(const DeckGeometry& geometry);

DrawList draw(const DeckGeometry& geometry);

} // namespace DeckBaseDrawing
} // namespace tolvane
