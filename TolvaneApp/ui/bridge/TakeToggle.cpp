#include "ui/bridge/TakeToggle.h"

#include "model/AppModel.h"

namespace tolvane {

TakeToggle::TakeToggle(AppModel& model, const Clock& clock, DoubleClickInterval::Source interval)
    : model_(model), clock_(clock), interval_(std::move(interval)) {}

bool TakeToggle::tooSoon() const {
    return model_.recorder() && recordPressedAt_ &&
           clock_.monotonicSeconds() - *recordPressedAt_ < interval_();
}

void TakeToggle::press() {
    if (tooSoon())
        return;
    // A press while a take starts is refused by Record itself; it does not move the mark.
    const bool records = !model_.recorder() && !model_.starting();
    model_.toggleTake();
    if (records)
        recordPressedAt_ = clock_.monotonicSeconds();
}

} // namespace tolvane
