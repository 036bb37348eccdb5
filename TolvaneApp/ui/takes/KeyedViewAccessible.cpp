/*
 * Builds the accessibility tree for a KeyedView. A factory makes one ViewAccessible per KeyedView.
 * That interface reports the view's items as ItemAccessible children, and each item reports its
 * painted keys as KeyAccessible children. Item and key interfaces are made on first request
 * through interfaceOf, cached by (item index, key part) and registered with QAccessible, so asking
 * twice gives the same pointer. Each child holds the view through a QPointer and reads the painted
 * item anew on every call, so after the view changes or goes away it reports empty or invalid
 * state. Parent links reach the cache through made(), which queries QAccessible for the view's
 * interface.
 */
#include "ui/takes/KeyedViewAccessible.h"

#include "ui/takes/KeyedView.h"

#include <QAccessibleWidget>
#include <QPointer>
#include <QWindow>

#include <climits>
#include <map>
#include <optional>
#include <utility>

namespace tolvane::KeyedViewAccessible {
namespace {

/** The part that stands for the item itself in the cache of made interfaces. */
constexpr int wholeItem = INT_MIN;

// Accessibility rects are in screen coordinates. toPoint rounds the top-left and toSize rounds the
// size, so a top-left at (10.4, 5.6) in the view maps from (10, 6).
QRect onScreen(const QWidget& view, const QRectF& rect) {
    return QRect(view.mapToGlobal(rect.topLeft().toPoint()), rect.size().toSize());
}

// Declared ahead because the item and key interfaces need it for their parent and child links,
// while its body needs ViewAccessible.
QAccessibleInterface* made(const KeyedView& view, int index, int part);

/** What the item and key interfaces share: the view they live in, and the item's place in it. */
class InItem : public QAccessibleInterface {
public:
    InItem(KeyedView* view, int index) : view_(view), index_(index) {}

    // Items and keys are painted by the view, so no QObject stands behind them.
    QObject* object() const override { return nullptr; }
    // Once the view is destroyed the QPointer reads null and no window is reported.
    QWindow* window() const override { return view_ ? view_->window()->windowHandle() : nullptr; }
    void setText(QAccessible::Text, const QString&) override {}

protected:
    // True only while the view lives and the index is below its current item count, so an
    // interface kept after items were removed reads nothing instead of reading out of range.
    bool hasItem() const { return view_ && index_ < view_->itemCount(); }
    // A default PaintedItem stands in for a missing item, so callers see no keys, an empty name
    // and an empty rect.
    PaintedItem painted() const { return hasItem() ? view_->item(index_) : PaintedItem{}; }

    QPointer<KeyedView> view_;
    // Fixed at creation and part of the cache key, so the interface describes whatever item is at
    // this place now.
    int index_;
};

// One key of one item, found again on every call by matching part_ among the item's painted keys.
// It also serves the action interface, so a screen reader can press it.
class KeyAccessible final : public InItem, public QAccessibleActionInterface {
public:
    KeyAccessible(KeyedView* view, int index, int part) : InItem(view, index), part_(part) {}

    // Valid only while the item still paints a key with this part.
    bool isValid() const override { return key().has_value(); }
    QAccessibleInterface* parent() const override {
        // Returns the cached whole-item interface, the same pointer the item hands out, so parent
        // and child agree.
        return view_ ? made(*view_, index_, wholeItem) : nullptr;
    }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }

    QString text(QAccessible::Text kind) const override {
        const auto found = key();
        if (!found)
            return {};
        return kind == QAccessible::Name          ? found->name
               : kind == QAccessible::Description ? found->help
                                                  : QString();
    }
    QRect rect() const override {
        const auto found = key();
        return found && view_ ? onScreen(*view_, found->rect) : QRect();
    }
    QAccessible::Role role() const override {
        const auto found = key();
        // A missing key falls back to the Button role.
        return found ? found->role : QAccessible::Button;
    }
    QAccessible::State state() const override {
        QAccessible::State state;
        const auto found = key();
        state.focusable = true;
        state.disabled = !found || !found->enabled;
        state.hasPopup = found && found->role == QAccessible::ButtonMenu;
        const auto focused = view_ ? view_->focusedKey() : std::nullopt;
        // Focused only when both the focused item index and the focused key's part match, e.g.
        // part 1 of item 2 is not focused while the ring is on part 1 of item 3.
        state.focused = focused && view_->focusedIndex() == index_ && focused->part == part_;
        return state;
    }

    void* interface_cast(QAccessible::InterfaceType type) override {
        // Only the action interface is offered; any other type gives nullptr.
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this)
                                                    : nullptr;
    }
    QStringList actionNames() const override {
        const auto found = key();
        // A disabled or missing key offers no actions, which also makes doAction ignore every
        // request.
        if (!found || !found->enabled)
            return {};
        if (found->role == QAccessible::ButtonMenu)
            return {pressAction(), showMenuAction()};
        return {pressAction()};
    }
    void doAction(const QString& action) override {
        // Checking against actionNames means a disabled key or an unknown name does nothing. Press
        // and show-menu both end in the same press call on the view.
        if (view_ && actionNames().contains(action))
            view_->press(index_, part_);
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    // Returns a copy of the first painted key with this part, or nothing, by a linear search on
    // each call.
    std::optional<PaintedKey> key() const {
        for (const PaintedKey& each : painted().keys)
            if (each.part == part_)
                return each;
        return std::nullopt;
    }

    int part_;
};

// One item, shown as a list item whose children are its painted keys in painted order.
class ItemAccessible final : public InItem {
public:
    using InItem::InItem;

    bool isValid() const override { return hasItem(); }
    QAccessibleInterface* parent() const override {
        return view_ ? QAccessible::queryAccessibleInterface(view_.data()) : nullptr;
    }
    QAccessibleInterface* child(int index) const override {
        const auto keys = painted().keys;
        if (index < 0 || index >= static_cast<int>(keys.size()))
            return nullptr;
        // When the view is gone, painted() has no keys, so the range check returns before view_ is
        // dereferenced. Going through made() returns the cached interface.
        return made(*view_, index_, keys[static_cast<std::size_t>(index)].part);
    }
    int childCount() const override { return static_cast<int>(painted().keys.size()); }
    int indexOfChild(const QAccessibleInterface* child) const override {
        // Compares pointers with each child in turn. This works only because child() returns
        // cached interfaces.
        for (int index = 0; index < childCount(); ++index)
            if (this->child(index) == child)
                return index;
        return -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override {
        if (!view_)
            return nullptr;
        // Converts the screen point to view coordinates and hit-tests each key's painted rect. The
        // first key that contains the point wins.
        const QPointF at = view_->mapFromGlobal(QPoint(x, y));
        for (const PaintedKey& key : painted().keys)
            if (key.rect.contains(at))
                return made(*view_, index_, key.part);
        return nullptr;
    }

    QString text(QAccessible::Text kind) const override {
        const PaintedItem item = painted();
        return kind == QAccessible::Name          ? item.name
               : kind == QAccessible::Description ? item.description
                                                  : QString();
    }
    QRect rect() const override { return view_ ? onScreen(*view_, painted().rect) : QRect(); }
    QAccessible::Role role() const override { return QAccessible::ListItem; }
    QAccessible::State state() const override {
        QAccessible::State state;
        // A destroyed view also counts as invisible, which makes offscreen true without touching
        // view_.
        state.invisible = !view_ || !view_->isVisible();
        // A card scrolled out of the page is there, but not on the screen.
        state.offscreen =
            state.invisible || !view_->visibleRegion().intersects(painted().rect.toAlignedRect());
        return state;
    }
};

// The view's own interface, a List widget whose children are its items. It owns the cache of item
// and key interfaces it has made.
class ViewAccessible final : public QAccessibleWidget {
public:
    explicit ViewAccessible(KeyedView* view) : QAccessibleWidget(view, QAccessible::List) {}
    ~ViewAccessible() override {
        // Deletes every interface it registered, so the children live exactly as long as this
        // interface.
        for (const auto& [key, id] : made_)
            QAccessible::deleteAccessibleInterface(id);
    }

    int childCount() const override { return view().itemCount(); }
    QAccessibleInterface* child(int index) const override {
        if (index < 0 || index >= childCount())
            return nullptr;
        // Items use the wholeItem part in the cache key, which keeps them apart from their keys.
        return interfaceOf(index, wholeItem);
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        // Searches the cache rather than the items. A cached index that is no longer below the
        // item count gives -1.
        for (const auto& [key, id] : made_)
            if (key.second == wholeItem && QAccessible::accessibleInterface(id) == child)
                return key.first < childCount() ? key.first : -1;
        return -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override {
        const QPointF at = view().mapFromGlobal(QPoint(x, y));
        for (int index = 0; index < childCount(); ++index)
            if (view().item(index).rect.contains(at))
                return child(index);
        return nullptr;
    }
    QAccessibleInterface* focusChild() const override {
        // Reports the focused key itself rather than its item, or nothing when no key is focused.
        const auto focused = view().focusedKey();
        return focused ? interfaceOf(view().focusedIndex(), focused->part) : nullptr;
    }

    /** The item's (wholeItem) or the key's interface, made and registered the first time. */
    QAccessibleInterface* interfaceOf(int index, int part) const {
        const auto key = std::make_pair(index, part);
        // On a cache hit, looks the interface up again by its registered id.
        if (const auto found = made_.find(key); found != made_.end())
            return QAccessible::accessibleInterface(found->second);
        // The interfaces take a non-const view, while this method is const.
        auto* view = const_cast<KeyedView*>(&this->view());
        QAccessibleInterface* made = part == wholeItem
                                         ? static_cast<QAccessibleInterface*>(new ItemAccessible(view, index))
                                         : new KeyAccessible(view, index, part);
        // Registration gives QAccessible the interface and returns the id that is kept here and
        // later used for deletion.
        made_[key] = QAccessible::registerAccessibleInterface(made);
        return made;
    }

private:
    const KeyedView& view() const { return *static_cast<const KeyedView*>(widget()); }

    // Mutable because the cache fills from const queries. Keyed by (item index, part).
    mutable std::map<std::pair<int, int>, QAccessible::Id> made_;
};

QAccessibleInterface* made(const KeyedView& view, int index, int part) {
    // Yields null when the view's interface is not a ViewAccessible, for example when the factory
    // has not been installed.
    auto* interface =
        dynamic_cast<ViewAccessible*>(QAccessible::queryAccessibleInterface(const_cast<KeyedView*>(&view)));
    return interface ? interface->interfaceOf(index, part) : nullptr;
}

// Ignores the class name and decides by the object's type alone.
QAccessibleInterface* viewAccessible(const QString&, QObject* object) {
    if (auto* view = dynamic_cast<KeyedView*>(object))
        return new ViewAccessible(view);
    return nullptr;
}

} // namespace

void install() {
    // A function-local static is initialised once, so repeated calls install the factory a single
    // time.
    static const bool installed = (QAccessible::installFactory(viewAccessible), true);
    (void)installed;
}

QAccessibleInterface* keyOf(const KeyedView& view, int index, int part) {
    // Makes an interface only for a key the item paints now, so no cache entry appears for an
    // absent part.
    if (index < 0 || index >= view.itemCount())
        return nullptr;
    for (const PaintedKey& key : view.item(index).keys)
        if (key.part == part)
            return made(view, index, part);
    return nullptr;
}

} // namespace tolvane::KeyedViewAccessible
