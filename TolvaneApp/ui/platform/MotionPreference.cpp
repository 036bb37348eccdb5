#include "ui/platform/MotionPreference.h"

#include "ui/platform/PortalMotionPreference.h"

#include <QDBusConnection>

namespace tolvane {

std::unique_ptr<MotionPreference> MotionPreference::desktop() {
    return std::make_unique<PortalMotionPreference>(QDBusConnection::sessionBus());
}

void MotionPreference::publish(bool reduce) {
    if (reduce == reduce_)
        return;
    reduce_ = reduce;
    if (listener_)
        listener_(reduce_);
}

} // namespace tolvane
