/*
 * Keeps the keyboard focus on one painted key, held as item id and part rather than by index, and
 * finds it again on each use. current() looks the item up by id and the key by part. stopFrom()
 * scans for the next enabled key. nextStop() falls back on lastIndex_ and lastParts_ when the
 * focused key or its item has gone. focusOn() moves the ring and records the new place; only while
 * the view has the keyboard's focus does it also scroll and announce. The focus events, Tab
 * handling and the popup filter decide where the focus starts and while what the ring is drawn.
 */
#include "ui/takes/KeyedView.h"

#include "ui/controls/FocusStop.h"
#include "ui/paint/FocusRing.h"
#include "ui/takes/KeyRow.h"
#include "ui/takes/KeyedViewAccessible.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollArea>

#include <algorithm>
#include <climits>

namespace tolvane {

KeyedView::KeyedView(QWidget* parent) : QWidget(parent) {
    KeyedViewAccessible::install();
    // The view starts out unreachable; keysChanged() turns on Tab focus once there are items.
    setFocusPolicy(Qt::NoFocus);
}

std::optional<KeyedView::Focus> KeyedView::focusedKey() const {
    // Empty unless the view holds the keyboard's focus, so a remembered key answers nothing while
    // the focus is elsewhere.
    const auto stop = hasFocus() ? current() : std::nullopt;
    return stop ? std::optional(stop->focus) : std::nullopt;
}

int KeyedView::focusedIndex() const {
    const auto stop = hasFocus() ? current() : std::nullopt;
    return stop ? stop->index : -1;
}

std::optional<QRectF> KeyedView::focusedOutline() const {
    const auto stop = hasFocus() ? current() : std::nullopt;
    return stop ? std::optional(stop->painted().outline) : std::nullopt;
}

int KeyedView::indexOf(const std::string& id) const {
    // Linear search by id, trying lastIndex_ first; -1 when no item has the id, and always -1 when
    // there are no items.
    const int count = itemCount();
    // The item is mostly where it was last time.
    if (lastIndex_ < count && itemId(lastIndex_) == id)
        return lastIndex_;
    for (int index = 0; index < count; ++index)
        if (itemId(index) == id)
            return index;
    return -1;
}

// A disabled key still counts here. An empty result while focus_ is set is how a key that went
// keeps the focus on its place with no ring.
std::optional<KeyedView::Stop> KeyedView::current() const {
    if (!focus_)
        return std::nullopt;
    const int index = indexOf(focus_->item);
    if (index < 0)
        return std::nullopt;
    PaintedItem painted = item(index);
    // The first key carrying the focused part wins.
    for (std::size_t key = 0; key < painted.keys.size(); ++key)
        if (painted.keys[key].part == focus_->part)
            return Stop{index, *focus_, std::move(painted), key};
    return std::nullopt;
}

std::optional<KeyedView::Stop> KeyedView::nextStop(bool forward) const {
    // From key 2, forward goes on at key 3 and back at key 1; from key 0 back, `from` is -1,
    // nothing in this item matches, and the scan moves to the previous item.
    if (const auto now = current())
        return stopFrom(now->index, static_cast<int>(now->key) + (forward ? 1 : -1), forward);
    if (itemCount() == 0)
        return std::nullopt;
    const int found = focus_ ? indexOf(focus_->item) : -1;
    // With lastIndex_ 5 and four items left, index becomes 3: forward starts at item 3's first
    // key, back at item 2's last, since INT_MAX is clamped to the last key.
    if (found < 0) {
        // The item went: the one now in its place is next, the one before it is previous.
        const int index = std::min(lastIndex_, itemCount() - 1);
        return forward ? stopFrom(index, 0, true) : stopFrom(index - 1, INT_MAX, false);
    }
    // The key went from its item: on from the first of the keys that stood beyond it that is still there.
    const PaintedItem painted = item(found);
    const auto parts = static_cast<int>(lastParts_.size());
    const auto gone =
        static_cast<int>(std::find(lastParts_.begin(), lastParts_.end(), focus_->part) - lastParts_.begin());
    const int step = forward ? 1 : -1;
    for (int at = gone + step; gone < parts && at >= 0 && at < parts; at += step)
        for (std::size_t key = 0; key < painted.keys.size(); ++key)
            if (painted.keys[key].part == lastParts_[static_cast<std::size_t>(at)])
                return stopFrom(found, static_cast<int>(key), forward);
    // No remembered neighbour is left in this item, so the walk goes on in the next or previous
    // item.
    return forward ? stopFrom(found + 1, 0, true) : stopFrom(found - 1, INT_MAX, false);
}

// Only the starting item uses `from`; later items start at their first key in the direction of
// travel. itemCount() is read again each pass, and an index out of range, as -1 with no items,
// gives no stop.
std::optional<KeyedView::Stop> KeyedView::stopFrom(int index, int from, bool forward) const {
    const int step = forward ? 1 : -1;
    for (int at = index; at >= 0 && at < itemCount(); at += step) {
        PaintedItem painted = item(at);
        const int size = static_cast<int>(painted.keys.size());
        const int first = forward ? 0 : size - 1;
        // The clamp keeps `from` in range: forward, -3 becomes 0; back, INT_MAX becomes size - 1.
        int key = at != index ? first : forward ? std::max(from, first) : std::min(from, first);
        for (; key >= 0 && key < size; key += step) {
            const auto& found = painted.keys[static_cast<std::size_t>(key)];
            if (found.enabled)
                return Stop{at, {painted.id, found.part}, std::move(painted), static_cast<std::size_t>(key)};
        }
    }
    return std::nullopt;
}

void KeyedView::keysChanged() {
    // Tab focus only: a click does not give the view the focus.
    setFocusPolicy(itemCount() > 0 ? Qt::TabFocus : Qt::NoFocus);
    // A key that went, or was disabled, keeps the focus on its place; the view's own repaint takes
    // its ring away or dims it.
    if (const auto stop = current())
        remember(*stop);
}

void KeyedView::remember(const Stop& stop) {
    lastIndex_ = stop.index;
    lastParts_.clear();
    // The item's parts in reading order, for finding a surviving neighbour later.
    for (const auto& key : stop.item.keys)
        lastParts_.push_back(key.part);
}

void KeyedView::focusOn(const std::optional<Stop>& stop) {
    // The old ring is repainted before focus_ changes, because current() reads focus_; reversing
    // the order would leave the old ring on screen.
    repaintRing(current());
    if (!stop) {
        focus_.reset();
        return;
    }
    focus_ = stop->focus;
    remember(*stop);
    repaintRing(stop);
    // The ring moves in any case; scrolling and the screen reader's focus event follow only while
    // the view has the keyboard's focus.
    if (hasFocus()) {
        scrollTo(*stop);
        announce(*stop);
    }
}

void KeyedView::repaintRing(const std::optional<Stop>& stop) {
    if (!stop)
        return;
    const double reach = FocusRing::reach + 1;
    // One pixel more than the ring's reach, and toAlignedRect() rounds outward, so the update
    // covers the whole ring.
    update(stop->painted().outline.adjusted(-reach, -reach, reach, reach).toAlignedRect());
}

void KeyedView::scrollTo(const Stop& stop) {
    // Only the nearest scroll area counts, and only when this view lies inside its content widget.
    for (QWidget* up = parentWidget(); up; up = up->parentWidget())
        if (auto* area = qobject_cast<QScrollArea*>(up)) {
            QWidget* content = area->widget();
            if (!content || (content != this && !content->isAncestorOf(this)))
                return;
            const QRectF& rect = stop.item.rect;
            const QPoint centre = mapTo(content, rect.center().toPoint());
            // Centred on the item, with a vertical margin of half its height plus the ring's
            // reach, so the whole item and its ring come into view.
            area->ensureVisible(centre.x(), centre.y(), 0,
                                static_cast<int>(rect.height() / 2 + FocusRing::reach));
            return;
        }
}

void KeyedView::announce(const Stop& stop) const {
    // Skips all the work when no assistive technology is listening.
    if (!QAccessible::isActive())
        return;
    if (QAccessibleInterface* key = KeyedViewAccessible::keyOf(*this, stop.index, stop.focus.part)) {
        QAccessibleEvent event(key, QAccessible::Focus);
        QAccessible::updateAccessibility(&event);
    }
}

bool KeyedView::pressCurrent() {
    const auto stop = current();
    // A busy or vanished key presses nothing.
    if (!stop || !stop->painted().enabled)
        return false;
    press(stop->index, stop->focus.part);
    return true;
}

void KeyedView::paintFocus(QPainter& painter) const {
    // Drawn while focused, or while a menu opened from the key is up.
    if (!hasFocus() && !popup_)
        return;
    if (const auto stop = current())
        FocusRing::paint(painter, stop->painted().outline, stop->painted().radius);
}

bool KeyedView::event(QEvent* event) {
    // The window's Space shortcut (play and pause) must not take the key from the focused key, nor
    // from the place of one that is busy or went.
    if (event->type() == QEvent::ShortcutOverride && FocusStop::pressesKey(*static_cast<QKeyEvent*>(event)) &&
        focus_) {
        event->accept();
        return true;
    }
    return QWidget::event(event);
}

void KeyedView::keyPressEvent(QKeyEvent* event) {
    // A key that went still swallows the press, but pressCurrent() finds nothing to press.
    if (FocusStop::pressesKey(*event) && focus_) {
        // A held key presses once, as a button's does.
        if (!event->isAutoRepeat())
            pressCurrent();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void KeyedView::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    std::optional<Stop> stop;
    // Tab enters at the first enabled key and Backtab at the last. Any other reason, such as a
    // click or window activation, keeps the remembered key or else starts at the first.
    if (event->reason() == Qt::TabFocusReason)
        stop = stopFrom(0, 0, true);
    else if (event->reason() == Qt::BacktabFocusReason)
        stop = stopFrom(itemCount() - 1, INT_MAX, false);
    else if (!(stop = current()))
        stop = stopFrom(0, 0, true);
    // With no enabled key anywhere, this clears focus_.
    focusOn(stop);
}

void KeyedView::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    // Its menu has the keys for a while (a desktop may even take the window's focus for it): the ring
    // stays on the key the menu belongs to, until the menu goes, whether the focus comes back or an
    // alert the menu opened takes it.
    if (QWidget* popup = QApplication::activePopupWidget(); popup && popup != window() && isVisible()) {
        popup_ = popup;
        popup_->installEventFilter(this);
    }
    // Without the keyboard's focus or a popup, paintFocus() draws nothing, so this repaint takes
    // the ring away.
    repaintRing(current());
}

bool KeyedView::eventFilter(QObject* watched, QEvent* event) {
    // The popup's hide ends its hold on the ring; the repaint drops the ring if the focus did not
    // come back.
    if (watched == popup_ && event->type() == QEvent::Hide) {
        popup_->removeEventFilter(this);
        popup_ = nullptr;
        repaintRing(current());
    }
    // The filter only watches and never consumes the event.
    return QWidget::eventFilter(watched, event);
}

bool KeyedView::focusNextPrevChild(bool next) {
    // Tab moves within the view only while it has the focus and a place. Past the first or last
    // key nextStop() finds nothing, and QWidget passes the focus to the neighbouring widget.
    if (hasFocus() && isVisible() && isEnabled() && focus_)
        if (const auto to = nextStop(next)) {
            focusOn(to);
            return true;
        }
    return QWidget::focusNextPrevChild(next);
}

QVariant KeyedView::inputMethodQuery(Qt::InputMethodQuery query) const {
    // The ring's outline is reported as the cursor rectangle; without the focus the default answer
    // is used.
    if (query == Qt::ImCursorRectangle)
        if (const auto outline = focusedOutline())
            return outline->toAlignedRect();
    return QWidget::inputMethodQuery(query);
}

} // namespace tolvane
