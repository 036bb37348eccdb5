/*
 * Filters a person's Record and Stop presses, dropping key repeats and presses within the
 * double-click interval of the last one that acted.
 */
#include "ui/bridge/TakeToggle.h"

#include "model/AppModel.h"

namespace tolvane {

TakeToggle::TakeToggle(AppModel& model, const Clock& clock, DoubleClickInterval::Source interval)
    : model_(model), clock_(clock), interval_(std::move(interval)) {
    InputClock::watch();
}

bool TakeToggle::admits(InputMoment at) const {
    if (at.repeat)
        return false;
    return !last_ || !InputClock::within(*last_, {at.stamp, clock_.monotonicSeconds()}, interval_());
}

void TakeToggle::acted(InputMoment at) {
    last_ = HandledPress{at.stamp, clock_.monotonicSeconds()};
}

void TakeToggle::press(InputMoment at) {
    if (!admits(at))
        return;
    // Read before toggling: a press that finds a take starting with no recorder yet is refused, so
    // last_ stays as it was.
    const bool refused = !model_.recorder() && model_.starting();
    model_.toggleTake();
    if (!refused)
        acted(at);
}

} // namespace tolvane
