#pragma once

class QAccessibleInterface;

namespace tolvane {

class KeyedView;

/**
    What a screen reader finds in a KeyedView: the view as a list named by its accessible name,
    one list item per item (its name and description), and in each the item's keys in reading
    order, each a button, link or menu button with its title as name, its help as description,
    focusable, focused while the ring is on it, unavailable while disabled, and a press action (and
    for a menu button a show-menu action) that does what a click does. The children are made when
    first asked for and live as long as the view's own interface. GUI thread only.
*/
namespace KeyedViewAccessible {

/** Lets Qt make the interface of every KeyedView; safe to call again. */
void install();
/** The interface of the key `part` of the item at `index`, or none when it is not there. */
QAccessibleInterface* keyOf(const KeyedView& view, int index, int part);

} // namespace KeyedViewAccessible
} // namespace tolvane
