#include "ui/takes/TakeMenuView.h"

#include <QMenu>

namespace tolvane::TakeMenuView {

void fill(QMenu& menu, const std::vector<TakeMenuEntry>& entries, const Perform& perform) {
    menu.setToolTipsVisible(true);
    for (const TakeMenuEntry& entry : entries) {
        const QString title = QString::fromStdString(entry.title);
        switch (entry.kind) {
        case TakeMenuEntry::Kind::separator:
            menu.addSeparator();
            break;
        case TakeMenuEntry::Kind::submenu: {
            QMenu* submenu = menu.addMenu(title);
            fill(*submenu, entry.children, perform);
            submenu->setEnabled(entry.enabled);
            submenu->menuAction()->setToolTip(QString::fromStdString(entry.tooltip));
            break;
        }
        case TakeMenuEntry::Kind::button: {
            QAction* action = menu.addAction(title);
            action->setEnabled(entry.enabled);
            if (!entry.tooltip.empty())
                action->setToolTip(QString::fromStdString(entry.tooltip));
            QObject::connect(action, &QAction::triggered, &menu,
                             [perform, chosen = entry.action] { perform(chosen); });
            break;
        }
        }
    }
}

void popUp(QWidget* parent, const std::vector<TakeMenuEntry>& entries, const Perform& perform,
           QPoint globalPosition) {
    // Owned by its parent until it closes; popup() rather than exec(), so no nested event loop runs.
    auto* menu = new QMenu(parent);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    fill(*menu, entries, perform);
    menu->popup(globalPosition);
}

} // namespace tolvane::TakeMenuView
