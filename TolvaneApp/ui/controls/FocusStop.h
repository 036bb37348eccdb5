#pragma once

#include <QRectF>

#include <functional>
#include <optional>

class QAbstractButton;
class QKeyEvent;
class QWidget;

namespace tolvane {

/**
    Makes a control one stop of the keyboard's walk through its window, as the takes page's keys
    are: it takes the focus by Tab only (a click leaves none behind, so no key ever goes to a stop
    the DJ cannot see), shows the faceplate's FocusRing while it has the focus, and a button among
    them is pressed by Space, Return and Enter, which the window's shortcuts do not take from it.
    A stop that goes busy or away with the focus leaves it on its place (FocusPlace), never on the
    next control: busy (the start/stop key while a take starts), it keeps its ring and gets the
    focus back when it is ready again, unless the focus has moved on since.

    The ring is drawn by a small view above the control in its window (clipped by the scroll view
    the control may sit in), so a control laid out tight still shows the ring outside its edges.
    GUI thread only.
*/
namespace FocusStop {

/** The outline the ring runs around, in the control's own pixels, and its corners' radius. */
struct Shape {
    QRectF outline;
    double radius = 0;
};
using Outline = std::function<Shape()>;

/** Space, Return or Enter with no modifier: what presses the control the focus is on. */
bool pressesKey(const QKeyEvent& event);

/** The ring runs around the button's whole rectangle with corners of `radius`. */
void install(QAbstractButton& button, double radius);
void install(QAbstractButton& button, Outline outline);
/**
    The installed button's Space acts as its Return does: on the press, once however long the key
    is held, and never on the release, which X also sends amid a held key's repeats, unmarked at
    times. For the take's toggles, whose every press starts or stops a take.
*/
void pressOnKeyDown(QAbstractButton& button);
/** A stop that is not a button: the ring and Tab focus only, its keys its own. */
void installRing(QWidget& control, double radius);

/** Where the ring of `control` is shown, in its window's pixels; empty while it has none. */
QRect shownRing(const QWidget& control);

/** What the ring of a stop covers when it shows, glow included, in the stop's own pixels; none
    for a control that is no stop. */
std::optional<QRectF> ringArea(const QWidget& control);

} // namespace FocusStop
} // namespace tolvane
