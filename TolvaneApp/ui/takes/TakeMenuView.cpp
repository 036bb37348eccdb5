#include "ui/takes/TakeMenuView.h"

#include "ui/style/Palette.h"

#include <QApplication>
#include <QMenu>
#include <QPointer>
#include <QProxyStyle>
#include <QStyleOptionMenuItem>

namespace tolvane::TakeMenuView {
namespace {

constexpr const char* destructiveProperty = "tolvaneDestructive";

/** The menus' own style, but an entry that destroys something reads red, so it warns before it is chosen. */
class DestructiveEntryStyle final : public QProxyStyle {
public:
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override {
        const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
        const auto* menu = qobject_cast<const QMenu*>(widget);
        const QAction* action = item && menu ? menu->actionAt(option->rect.center()) : nullptr;
        if (element != CE_MenuItem || !action || !action->property(destructiveProperty).toBool())
            return QProxyStyle::drawControl(element, option, painter, widget);
        QStyleOptionMenuItem red = *item;
        for (auto role : {QPalette::Text, QPalette::WindowText, QPalette::ButtonText})
            red.palette.setColor(role, Palette::red());
        red.palette.setColor(QPalette::Highlight, Palette::red());
        red.palette.setColor(QPalette::HighlightedText, Palette::chalk());
        QProxyStyle::drawControl(element, &red, painter, widget);
    }
};

QStyle* menuStyle() {
    // One for the process, gone with the application; menus only borrow it.
    static QPointer<DestructiveEntryStyle> style;
    if (!style) {
        style = new DestructiveEntryStyle;
        style->setParent(qApp);
    }
    return style;
}

} // namespace

void fill(QMenu& menu, const std::vector<TakeMenuEntry>& entries, const Perform& perform) {
    menu.setToolTipsVisible(true);
    menu.setStyle(menuStyle());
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
            action->setProperty(destructiveProperty, entry.destructive);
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
