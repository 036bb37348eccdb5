#pragma once

#include "ui/platform/DoubleClickInterval.h"

#include <optional>

namespace tolvane {

class AppModel;
class Clock;

/**
    A person's press of one of the take's toggles (the deck's key and press area, the tray panel's
    key, the Record menu item and its shortcut, the global hot key): Record or Stop, as
    AppModel::toggleTake() does, except that a press that would stop the take does nothing when it
    comes within the desktop's double-click interval of the press that started it. A DJ who taps
    twice to be sure keeps the take recording; a press after the interval stops it.

    The press that started it is the last one that found neither a take nor a start under way and
    so led to Record. The bridge holds the one toggle every view presses, so a tap on the deck's
    key and the hot key just after it are a double tap too. Links are no person's press: they go
    to the model directly and act at once.

    The interval is read at each press; spans are measured on the clock's monotonic time. Main
    thread; the model and the clock must outlive it.
*/
class TakeToggle {
public:
    TakeToggle(AppModel& model, const Clock& clock, DoubleClickInterval::Source interval);

    /** Whether a press now would stop the take within the interval of the press that started it. */
    bool tooSoon() const;
    /** Records, or stops the take unless tooSoon(). */
    void press();

private:
    AppModel& model_;
    const Clock& clock_;
    DoubleClickInterval::Source interval_;
    std::optional<double> recordPressedAt_; ///< monotonic seconds
};

} // namespace tolvane
