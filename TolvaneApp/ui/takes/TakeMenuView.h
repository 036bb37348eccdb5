#pragma once

#include "ui/takes/TakeMenu.h"

#include <QPoint>

#include <functional>
#include <vector>

class QMenu;
class QWidget;

namespace tolvane {

class ModelBridge;

/** The take menu's entries as Qt menus: one action or submenu per entry, with tooltips. GUI thread. */
namespace TakeMenuView {

using Perform = std::function<void(const TakeAction&)>;
/** Makes the entries from the model as it is now. */
using Entries = std::function<std::vector<TakeMenuEntry>()>;

/** Adds the entries to `menu`; choosing a button calls `perform` with its action. */
void fill(QMenu& menu, const std::vector<TakeMenuEntry>& entries, const Perform& perform);

/**
    Shows `menu`'s entries as they read now, for a menu filled from entries of the same kinds in the
    same order: titles, enabled states and what each button does.
*/
void update(QMenu& menu, const std::vector<TakeMenuEntry>& entries, const Perform& perform);

/** Shows a menu of `entries` at `globalPosition` without waiting for it; it deletes itself when closed. */
QMenu* popUp(QWidget* parent, const std::vector<TakeMenuEntry>& entries, const Perform& perform,
             QPoint globalPosition);

/**
    popUp() for the entries `make` gives, followed while the menu is open as the model's `fields`
    change: an entry that goes busy is disabled where it stands, so the highlight stays on it and
    Return presses nothing, never passing to the next entry.
*/
void popUpFollowing(QWidget* parent, ModelBridge& bridge, const std::vector<AppModel::Field>& fields,
                    const Entries& make, const Perform& perform, QPoint globalPosition);

} // namespace TakeMenuView
} // namespace tolvane
