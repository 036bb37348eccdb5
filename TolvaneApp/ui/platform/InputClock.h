#pragma once

#include <cstdint>

class QKeyEvent;

namespace tolvane {

/** One input of the person's, as the window system stamped it. */
struct InputMoment {
    /** The window system's time of the input, in milliseconds; 0 where it gave none (a program's own event).
     */
    std::uint64_t stamp = 0;
    /** The input repeats a key held down since before. */
    bool repeat = false;
};

/** A press of the person's as the application handled it. */
struct HandledPress {
    /** The window system's time of the press, in milliseconds; 0 where it gave none. */
    std::uint64_t stamp = 0;
    /** When the application handled it, in seconds on a monotonic clock. */
    double seen = 0;
};

/**
    The person's input as the application delivers it, for code that acts on a press without
    seeing its event: the take's toggles time a double tap by the presses' own times, which stay
    true when the application gets to a press late, and never act on a held key's repeats.

    X repeats a held key as a release and a press with one time stamp, and Qt marks the pair as a
    repeat only when it has read both at once; a press that follows its key's release within 10 ms
    (Qt's own allowance) is a repeat too, as no finger lifts and presses that fast.

    watch() installs the watch on the application once; without it nothing is known. GUI thread.
*/
namespace InputClock {

/** Starts watching the application's input, once; a QGuiApplication must exist. */
void watch();

/**
    The key or mouse input being delivered now (a shortcut's key included); an unknown moment
    outside one, as for a program's own click() or a press handled on a later turn.
*/
InputMoment current();

/** Whether `key`, a press (or a shortcut's override), repeats a key held down. */
bool repeats(const QKeyEvent& key);

/**
    Whether `later` came within `interval` seconds of `earlier`: by the window system's times where
    both carry one, so an application late to read either press still tells a double tap; else by
    when each was handled.
*/
bool within(const HandledPress& earlier, const HandledPress& later, double interval);

} // namespace InputClock
} // namespace tolvane
