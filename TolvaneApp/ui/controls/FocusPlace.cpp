#include "ui/controls/FocusPlace.h"

#include "ui/controls/FocusStop.h"

#include <QAccessible>
#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QWidget>

namespace tolvane::FocusPlace {
namespace {

QString nameOf(QWidget& control) {
    const QAccessibleInterface* shown = QAccessible::queryAccessibleInterface(&control);
    return shown ? shown->text(QAccessible::Name) : control.accessibleName();
}

/** A scope's stand-in for the control whose place it holds: no size, no pointer, no press. */
class Place final : public QWidget {
public:
    explicit Place(QWidget& scope) : QWidget(&scope) {
        // Not by Tab; setTabOrder() refuses a widget that takes no focus at all, and a click
        // cannot land on a widget of no size.
        setFocusPolicy(Qt::ClickFocus);
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setGeometry(0, 0, 0, 0);
        show();
    }

    QWidget* control() const { return control_; }

    void standFor(QWidget* control) {
        // Already focused for another control: the focus leaves and comes back, so that the rings,
        // which follow the focus, go from the one and come to the other.
        if (hasFocus() && control != control_)
            clearFocus();
        control_ = control;
        // Tab goes on from where the control stands, and Shift+Tab back past it.
        if (control)
            QWidget::setTabOrder(control, this);
        // A screen reader names the control that keeps its place.
        setAccessibleName(control ? nameOf(*control) : QString());
        setFocus(Qt::OtherFocusReason);
    }

protected:
    bool event(QEvent* event) override {
        // Space, Return and Enter press nothing here, nor a shortcut of the window around.
        if ((event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress) &&
            FocusStop::pressesKey(*static_cast<QKeyEvent*>(event))) {
            event->accept();
            return true;
        }
        return QWidget::event(event);
    }

private:
    QPointer<QWidget> control_;
};

Place* placeOf(const QWidget& scope) {
    for (QObject* child : scope.children())
        if (auto* place = dynamic_cast<Place*>(child))
            return place;
    return nullptr;
}

Place* focusedPlace() {
    return dynamic_cast<Place*>(QApplication::focusWidget());
}

bool ready(const QWidget& control) {
    return control.isEnabled() && control.isVisible();
}

} // namespace

void makeScope(QWidget& scope) {
    if (!placeOf(scope))
        new Place(scope);
}

bool keep(QWidget& scope) {
    QWidget* focus = QApplication::focusWidget();
    Place* place = placeOf(scope);
    if (!place || !focus || focus == place || !scope.isVisible() || !scope.isAncestorOf(focus) ||
        ready(*focus))
        return false;
    place->standFor(focus);
    return true;
}

void hold(QWidget& control) {
    if (!control.window()->isVisible())
        return;
    // The nearest scope that shows; a window that is none becomes one.
    QWidget* scope = control.parentWidget();
    while (scope && !(placeOf(*scope) && scope->isVisible()) && !scope->isWindow())
        scope = scope->parentWidget();
    if (!scope)
        return;
    makeScope(*scope);
    placeOf(*scope)->standFor(&control);
}

void holdNothing(QWidget& scope) {
    makeScope(scope);
    placeOf(scope)->standFor(nullptr);
}

bool holdsFor(const QWidget& control) {
    const Place* place = focusedPlace();
    return place && place->control() == &control;
}

bool holdsIn(const QWidget& scope) {
    const Place* place = focusedPlace();
    return place && place->parentWidget() == &scope;
}

QWidget* held() {
    const Place* place = focusedPlace();
    return place ? place->control() : nullptr;
}

QWidget* keyboardOn() {
    QWidget* control = held();
    return control ? control : QApplication::focusWidget();
}

void moveAfter(QWidget& control) {
    Place* place = focusedPlace();
    if (!place || place->window() != control.window())
        return;
    QWidget::setTabOrder(&control, place);
    place->standFor(nullptr);
}

QWidget* heldFor(const QWidget& scope) {
    const Place* place = focusedPlace();
    return place && place->parentWidget() == &scope ? place->control() : nullptr;
}

bool isPlace(const QWidget* widget) {
    return dynamic_cast<const Place*>(widget) != nullptr;
}

} // namespace tolvane::FocusPlace
