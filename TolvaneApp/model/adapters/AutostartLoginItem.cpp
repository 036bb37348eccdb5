/*
 * Maps the autostart entry's status onto the login item's; notRegistered, and any value outside
 * the three cases, becomes notRegistered.
 */
#include "model/adapters/AutostartLoginItem.h"

namespace tolvane {

LoginItem::Status AutostartLoginItem::status() {
    switch (entry_.status()) {
    case AutostartEntry::Status::enabled:
        return Status::enabled;
    case AutostartEntry::Status::notFound:
        return Status::notFound;
    case AutostartEntry::Status::notRegistered:
        break;
    }
    return Status::notRegistered;
}

} // namespace tolvane
