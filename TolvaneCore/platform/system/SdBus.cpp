/*
 * Turns a failed sd-bus call into text, preferring what the peer's error carries over errno.
 */
#include "platform/system/SdBus.h"

#include "support/ErrnoText.h"

namespace tolvane {

std::string SdBus::CallError::reason(int result) const {
    if (error.message != nullptr)
        return error.message;
    if (error.name != nullptr)
        return error.name;
    return errnoText(-result);
}

} // namespace tolvane
