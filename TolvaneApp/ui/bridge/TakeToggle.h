#pragma once

#include "ui/platform/DoubleClickInterval.h"
#include "ui/platform/InputClock.h"

#include <optional>

namespace tolvane {

class AppModel;
class Clock;

/**
    A person's press of one of the take's toggles (the deck's key and press area, the tray panel's
    key, the Record menu item and its shortcut, the global hot key): Record or Stop, as
    AppModel::toggleTake() does, at most once per desktop's double-click interval. A press within
    the interval of the last press that acted (started the take, stopped it, or asked "Stop and
    save this take?") does nothing, in both directions: a DJ who taps twice to be sure keeps the
    take recording, and one who taps twice to be sure it stopped does not start another. The
    repeats of a held key never act.

    Spans are measured by the presses' own times where the window system stamped both, so an
    application late to read a press still tells a double tap; else on the clock's monotonic time
    as the presses are handled. The bridge holds the one toggle every view presses, so a tap on the
    deck's key and the hot key just after it are a double tap too. Links are no person's press:
    they go to the model directly and act at once.

    Main thread; the model and the clock must outlive it.
*/
class TakeToggle {
public:
    TakeToggle(AppModel& model, const Clock& clock, DoubleClickInterval::Source interval);

    /** Whether a press at `at` may act: no repeat, and not within the interval of the last that acted. */
    bool admits(InputMoment at) const;
    /** A press at `at` acted on the take without coming through press(): it asked before stopping. */
    void acted(InputMoment at);
    /**
        Records or stops when admits(at). The press then counts as having acted, unless it found a
        take starting, which Record refuses.
    */
    void press(InputMoment at);

private:
    AppModel& model_;
    const Clock& clock_;
    DoubleClickInterval::Source interval_;
    /** The last press that acted. */
    std::optional<HandledPress> last_;
};

} // namespace tolvane
