/*
 * Turns TakeMenuEntry lists into QMenus and keeps them current. fill() creates one blank action,
 * submenu or separator per entry, then calls update() to set the titles, states, tooltips and
 * handlers. The same code therefore paints a fresh menu and refreshes an open one. popUp() shows a
 * self-deleting menu without blocking. popUpFollowing() also watches model fields through the
 * bridge and updates the open menu in place when the rebuilt entries differ.
 */
#include "ui/takes/TakeMenuView.h"

#include "ui/bridge/ModelBridge.h"
#include "ui/style/Palette.h"

#include <QApplication>
#include <QMenu>
#include <QPointer>
#include <QProxyStyle>
#include <QStyleOptionMenuItem>

#include <memory>

namespace tolvane::TakeMenuView {
namespace {

// This dynamic property links an action to its entry's destructive flag: show() writes it and the
// style reads it back.
constexpr const char* destructiveProperty = "tolvaneDestructive";

/** The menus' own style, but an entry that destroys something reads red, so it warns before it is chosen. */
class DestructiveEntryStyle final : public QProxyStyle {
public:
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override {
        const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
        const auto* menu = qobject_cast<const QMenu*>(widget);
        // The style option does not carry the action, so the action is found by hit testing the
        // centre of the item's rectangle in the menu.
        const QAction* action = item && menu ? menu->actionAt(option->rect.center()) : nullptr;
        // Anything other than a menu item whose action is marked destructive draws unchanged.
        if (element != CE_MenuItem || !action || !action->property(destructiveProperty).toBool())
            return QProxyStyle::drawControl(element, option, painter, widget);
        // Recolours a copy of the option: the text is red, and a highlighted row is red with chalk
        // text, so the warning still shows while the entry is hovered.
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
    // The QPointer turns null if the application object deletes the style, and a later call then
    // makes a fresh one.
    if (!style) {
        style = new DestructiveEntryStyle;
        style->setParent(qApp);
    }
    return style;
}

/** A button's title, state and press as `entry` gives them. */
void show(QAction& action, const TakeMenuEntry& entry, const Perform& perform) {
    action.setText(QString::fromStdString(entry.title));
    action.setEnabled(entry.enabled);
    action.setProperty(destructiveProperty, entry.destructive);
    action.setToolTip(QString::fromStdString(entry.tooltip));
    // The previous handler is dropped before connecting, so an update replaces the press instead
    // of adding a second one. The lambda keeps its own copy of the action, taken when update last
    // ran.
    QObject::disconnect(&action, &QAction::triggered, nullptr, nullptr);
    QObject::connect(&action, &QAction::triggered, &action,
                     [perform, chosen = entry.action] { perform(chosen); });
}

} // namespace

// Creates placeholders only, then has update() fill them. Each submenu is filled recursively and
// so also gets the style and visible tooltips.
void fill(QMenu& menu, const std::vector<TakeMenuEntry>& entries, const Perform& perform) {
    menu.setToolTipsVisible(true);
    menu.setStyle(menuStyle());
    for (const TakeMenuEntry& entry : entries) {
        switch (entry.kind) {
        case TakeMenuEntry::Kind::separator:
            menu.addSeparator();
            break;
        case TakeMenuEntry::Kind::submenu:
            fill(*menu.addMenu(QString::fromStdString(entry.title)), entry.children, perform);
            break;
        case TakeMenuEntry::Kind::button:
            // Adds a blank action; update() sets its text, state and handler.
            menu.addAction(QString());
            break;
        }
    }
    update(menu, entries, perform);
}

// Walks the actions and entries in parallel up to the shorter of the two. An index whose action
// does not match the entry's kind is left as it was, and separators need nothing.
void update(QMenu& menu, const std::vector<TakeMenuEntry>& entries, const Perform& perform) {
    const auto actions = menu.actions();
    for (qsizetype index = 0; index < actions.size() && index < static_cast<qsizetype>(entries.size());
         ++index) {
        QAction& action = *actions[index];
        const TakeMenuEntry& entry = entries[static_cast<std::size_t>(index)];
        if (entry.kind == TakeMenuEntry::Kind::submenu && action.menu()) {
            action.setText(QString::fromStdString(entry.title));
            // A submenu's enabled state is applied to its QMenu, while the title and tooltip go on
            // the action that opens it.
            action.menu()->setEnabled(entry.enabled);
            action.setToolTip(QString::fromStdString(entry.tooltip));
            update(*action.menu(), entry.children, perform);
        } else if (entry.kind == TakeMenuEntry::Kind::button && !action.isSeparator() && !action.menu()) {
            show(action, entry, perform);
        }
    }
}

QMenu* popUp(QWidget* parent, const std::vector<TakeMenuEntry>& entries, const Perform& perform,
             QPoint globalPosition) {
    // Owned by its parent until it closes; popup() rather than exec(), so no nested event loop runs.
    auto* menu = new QMenu(parent);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    fill(*menu, entries, perform);
    menu->popup(globalPosition);
    return menu;
}

void popUpFollowing(QWidget* parent, ModelBridge& bridge, const std::vector<AppModel::Field>& fields,
                    const Entries& make, const Perform& perform, QPoint globalPosition) {
    // The entries last shown live behind a shared_ptr that the watcher lambda also holds. Each
    // comparison is therefore with what the menu shows now, not with the first build.
    auto shown = std::make_shared<std::vector<TakeMenuEntry>>(make());
    QMenu* menu = popUp(parent, *shown, perform, globalPosition);
    // The recorder's poll comes twice a second during a take and mostly changes nothing here.
    bridge.watch(menu, fields, [menu, make, perform, shown] {
        // TakeMenuEntry's defaulted == compares every field and every child, so only a real change
        // reaches update().
        if (auto entries = make(); entries != *shown) {
            *shown = std::move(entries);
            update(*menu, *shown, perform);
        }
    });
}

} // namespace tolvane::TakeMenuView
