#pragma once

class QWidget;

namespace tolvane {

/**
    Where the keyboard's focus waits when the control it is on goes busy (disabled) or goes away
    (hidden), by its own action or by the model. Qt would move the focus on to the next control,
    which a second Space or Return then presses; instead the focus rests on the control's place: a
    stand-in of its scope (a window, or the guide inside one) that no click or Tab reaches. The
    place presses nothing (Space, Return and Enter go nowhere, not even to the window's shortcuts),
    Tab and Shift+Tab go on from the control's place in the walk, and the control takes the focus
    back once it is ready again (enabled and shown), unless the DJ has moved on meanwhile. A
    FocusStop keeps its ring on a busy control while its place holds the focus.

    A scope is made once (makeScope()) and calls keep() from its focusNextPrevChild(), where Qt
    moves the focus off a control it disables or hides; hold() puts the focus on a control's place
    where Qt dropped it or moved it on anyway (a window that is no scope, a parent that was
    disabled). GUI thread only.
*/
namespace FocusPlace {

/** Gives `scope` its place. */
void makeScope(QWidget& scope);

/**
    For a scope's focusNextPrevChild(): when the control with the focus has just been disabled or
    hidden, the focus goes to its place and this returns true; otherwise (a Tab) false.
*/
bool keep(QWidget& scope);

/** The focus to `control`'s place in its scope, just after `control` in the Tab walk. */
void hold(QWidget& control);

/** The focus to `scope`'s place where it stands: on nothing until Tab. */
void holdNothing(QWidget& scope);

/** Whether the focus rests on a place standing in for `control`. */
bool holdsFor(const QWidget& control);

/** Whether the focus rests on the place of `scope`, for whatever control or for none. */
bool holdsIn(const QWidget& scope);

/** The control whose place in `scope` has the focus; null when there is none (or it is gone). */
QWidget* heldFor(const QWidget& scope);

/** The control whose place has the focus, in any scope; null when there is none. */
QWidget* held();

/** The control the keyboard is on: the one whose place holds the focus, else the focused widget. */
QWidget* keyboardOn();

/**
    While the focus rests on a place, that place now stands just after `control`, for no control:
    a view that made its controls anew puts the keyboard where the one it had stood.
*/
void moveAfter(QWidget& control);

/** Whether `widget` is a place. */
bool isPlace(const QWidget* widget);

} // namespace FocusPlace
} // namespace tolvane
