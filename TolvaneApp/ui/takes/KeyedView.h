#pragma once

#include <QAccessible>
#include <QPointer>
#include <QRectF>
#include <QString>
#include <QWidget>

#include <optional>
#include <string>
#include <vector>

class QPainter;

namespace tolvane {

/** One key a view paints, as the keyboard and a screen reader meet it. */
struct PaintedKey {
    int part = 0;   ///< the view's own name for it
    QRectF rect;    ///< where a pointer hits it, in the view's pixels
    QRectF outline; ///< what the focus ring goes round
    double radius = 0;
    QString name; ///< its title: what a screen reader says
    QString help; ///< its tooltip, read as its description
    QAccessible::Role role = QAccessible::Button;
    bool enabled = true;
};

/** One item of a view (a take card, a list row) with its keys in reading order. */
struct PaintedItem {
    std::string id; ///< stays with the item when the items move: the take's file
    QString name;
    QString description;
    QRectF rect; ///< in the view's pixels
    std::vector<PaintedKey> keys;
};

/**
    A view that paints a column of items, each with a row of small keys, and still lets the
    keyboard and screen readers reach every key as if it were a widget of its own. Tab and
    Shift+Tab walk the enabled keys in reading order, item by item, and leave the view past the
    first and the last; Space, Return and Enter press the key the ring is on and nothing else
    (the window's own Space shortcut waits while a key has the focus); the menu key opens the
    focused item's context menu. A screen reader finds the view as a list, each item as a list
    item named by the view and each key as a button, link or menu button with its title, its
    help and a press action that does what a click does.

    The focused key is held by item id and part, so it stays on its take when takes come and go.
    A key that goes busy (disabled) keeps the focus and its ring and presses nothing until it is
    ready again; a key that goes away (or its item) leaves the focus on its place, with no ring,
    pressing nothing, until Tab goes on from there: never does a neighbour take over the focus
    for a second Space. A view in a scroll area scrolls the focused key into sight, and tells it
    as its micro focus to a scroll area that asks.

    Subclasses tell what they paint (items()), act on a press (press()) and call paintFocus() at
    the end of their paint event; they call keysChanged() when what they paint may have changed.
    GUI thread only.
*/
class KeyedView : public QWidget {
public:
    /** The key the focus is on, and its item. */
    struct Focus {
        std::string item;
        int part = 0;
        bool operator==(const Focus&) const = default;
    };

    explicit KeyedView(QWidget* parent = nullptr);

    virtual int itemCount() const = 0;
    /** What identifies the item at `index`; cheap, unlike item(). */
    virtual std::string itemId(int index) const = 0;
    virtual PaintedItem item(int index) const = 0;
    /** What a click on the key does. */
    virtual void press(int index, int part) = 0;

    /** The key the ring is on, while the view has the keyboard's focus; a busy key too. */
    std::optional<Focus> focusedKey() const;
    /** Where the focus is among the items: the item's index, when there is one; else -1. */
    int focusedIndex() const;
    /** What the ring goes round, while the view has the focus; where a menu opened by keyboard belongs. */
    std::optional<QRectF> focusedOutline() const;

protected:
    /** Paints the ring round the focused key; for the end of paintEvent(). */
    void paintFocus(QPainter& painter) const;
    /** Takes the focus only while there are keys, and keeps the ring on a key that is still there. */
    void keysChanged();

    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    /** The focused key's ring, as the micro focus a scroll area brings into view. */
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    /** A key the focus can rest on: enabled, in an item at `index`. */
    struct Stop {
        int index = -1;
        Focus focus;
        PaintedItem item;
        std::size_t key = 0;

        const PaintedKey& painted() const { return item.keys[key]; }
    };
    int indexOf(const std::string& id) const;
    /** The focused key while it is there, busy or not. */
    std::optional<Stop> current() const;
    /** The next (or previous) key from where the focus is, also from the place of a key that went. */
    std::optional<Stop> nextStop(bool forward) const;
    /** The first enabled key of the items from `index` on (or back from it), starting at key `from`. */
    std::optional<Stop> stopFrom(int index, int from, bool forward) const;
    bool pressCurrent();
    void remember(const Stop& stop);
    void focusOn(const std::optional<Stop>& stop);
    void repaintRing(const std::optional<Stop>& stop);
    void scrollTo(const Stop& stop);
    void announce(const Stop& stop) const;

    std::optional<Focus> focus_;
    /** Where the focus was last, for Tab from the place of a key that went. */
    int lastIndex_ = 0;
    /** The keys of its item then, in reading order. */
    std::vector<int> lastParts_;
    /** The popup the focused key opened (its menu), which has the keys while it is up: the ring stays. */
    QPointer<QWidget> popup_;
};

} // namespace tolvane
