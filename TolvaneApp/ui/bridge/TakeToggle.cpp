#include "ui/bridge/TakeToggle.h"

#include "model/AppModel.h"

#include <QGuiApplication>
#include <QStyleHints>

namespace tolvane {

TakeToggle::TakeToggle(AppModel& model, const Clock& clock, Interval interval)
    : model_(model), clock_(clock), interval_(std::move(interval)) {}

double TakeToggle::desktopInterval() {
    return QGuiApplication::styleHints()->mouseDoubleClickInterval() / 1000.0;
}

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
