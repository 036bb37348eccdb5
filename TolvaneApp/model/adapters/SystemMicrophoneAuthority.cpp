/*
 * Grants every request, posting the answer to the executor instead of calling the completion
 * directly.
 */
#include "model/adapters/SystemMicrophoneAuthority.h"

namespace tolvane {

void SystemMicrophoneAuthority::requestAccess(std::function<void(bool granted)> completion) {
    executor_.post([completion = std::move(completion)] { completion(true); });
}

} // namespace tolvane
