/*
 * Connects the motion preference to the settings portal and lets a following preference mirror a
 * source it owns, passing on only answers that change.
 */
#include "ui/platform/MotionPreference.h"

#include "ui/platform/PortalMotionPreference.h"

#include <QDBusConnection>

namespace tolvane {

std::unique_ptr<MotionPreference> MotionPreference::desktop() {
    return std::make_unique<PortalMotionPreference>(QDBusConnection::sessionBus());
}

void FollowingMotionPreference::follow(std::unique_ptr<MotionPreference> source) {
    source_ = std::move(source);
    if (!source_)
        return;
    source_->setListener([this](bool reduce) { publish(reduce); });
    // Publishes the source's answer at once, since the source's listener hears only later changes.
    publish(source_->reduceMotion());
}

void MotionPreference::publish(bool reduce) {
    if (reduce == reduce_)
        return;
    reduce_ = reduce;
    if (listener_)
        listener_(reduce_);
}

} // namespace tolvane
