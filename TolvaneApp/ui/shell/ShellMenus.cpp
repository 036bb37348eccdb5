/*
 * Turns the data from MenuCommands into a Qt menu bar once. It records every item's action,
 * separators included, in one shared list in the order they were built. When a watched field
 * changes, refresh walks a fresh MenuCommands::of in the same order and matches items to actions
 * by position. After the bar is made, only titles and enabled states follow the model; shortcuts,
 * roles and the set of items stay as first built.
 */
#include "ui/shell/ShellMenus.h"

#include "ui/bridge/ModelBridge.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

#include <memory>
#include <utility>
#include <vector>

namespace tolvane {
namespace {

using Command = MenuCommands::Command;

/** Sets each action's title and state from the model's menus, in the order they were made. */
void refresh(const std::vector<std::pair<Command, QAction*>>& actions, const AppModel& model) {
    // `next` counts positions across all menus, so Help's first item, Setup, is index 4, after
    // File's four items.
    std::size_t next = 0;
    for (const auto& menu : MenuCommands::of(model))
        for (const auto& item : menu.items) {
            // Items beyond those built are dropped rather than indexing past the end of the list.
            if (next >= actions.size())
                return;
            QAction* action = actions[next++].second;
            // A separator keeps its position but has no title or state to update.
            if (item.command == Command::divider)
                continue;
            action->setText(QString::fromStdString(item.title));
            action->setEnabled(item.enabled);
        }
}

} // namespace

QMenuBar* ShellMenus::make(QWidget* window, ModelBridge& bridge, Perform perform) {
    auto* bar = new QMenuBar(window);
    // Shared because the watcher lambda outlives this function and must reach the same list.
    auto actions = std::make_shared<std::vector<std::pair<Command, QAction*>>>();
    for (const auto& menu : MenuCommands::of(bridge.model())) {
        QMenu* qmenu = bar->addMenu(QString::fromStdString(menu.title));
        for (const auto& item : menu.items) {
            if (item.command == Command::divider) {
                actions->emplace_back(item.command, qmenu->addSeparator());
                continue;
            }
            QAction* action = qmenu->addAction(QString::fromStdString(item.title));
            if (!item.shortcut.empty())
                action->setShortcut(QKeySequence(QString::fromStdString(item.shortcut)));
            if (item.command == Command::quit)
                action->setMenuRole(QAction::QuitRole);
            action->setEnabled(item.enabled);
            QObject::connect(action, &QAction::triggered, bar,
                             [perform, command = item.command] { perform(command); });
            actions->emplace_back(item.command, action);
        }
    }
    // Captures the bridge by reference, so the bridge must outlive the menu bar.
    bridge.watch(bar, MenuCommands::fields(), [actions, &bridge] { refresh(*actions, bridge.model()); });
    return bar;
}

} // namespace tolvane
