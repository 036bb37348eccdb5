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
    if (!last_)
        return true;
    // X's 32-bit time wraps; a stamp that went back says nothing, and the clock decides.
    if (at.stamp != 0 && last_->stamp != 0 && at.stamp >= last_->stamp)
        return static_cast<double>(at.stamp - last_->stamp) >= interval_() * 1000;
    return clock_.monotonicSeconds() - last_->seen >= interval_();
}

void TakeToggle::acted(InputMoment at) {
    last_ = Acted{at.stamp, clock_.monotonicSeconds()};
}

void TakeToggle::press(InputMoment at) {
    if (!admits(at))
        return;
    const bool refused = !model_.recorder() && model_.starting();
    model_.toggleTake();
    if (!refused)
        acted(at);
}

} // namespace tolvane
