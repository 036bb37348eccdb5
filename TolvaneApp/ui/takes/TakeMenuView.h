#pragma once

#include "ui/takes/TakeMenu.h"

#include <QPoint>

#include <functional>
#include <vector>

class QMenu;
class QWidget;

namespace tolvane {

/** The take menu's entries as Qt menus: one action or submenu per entry, with tooltips. GUI thread. */
namespace TakeMenuView {

using Perform = std::function<void(const TakeAction&)>;

/** Adds the entries to `menu`; choosing a button calls `perform` with its action. */
void fill(QMenu& menu, const std::vector<TakeMenuEntry>& entries, const Perform& perform);

/** Shows a menu of `entries` at `globalPosition` without waiting for it; it deletes itself when closed. */
void popUp(QWidget* parent, const std::vector<TakeMenuEntry>& entries, const Perform& perform,
           QPoint globalPosition);

} // namespace TakeMenuView
} // namespace tolvane
