/*
 * Counts grabs and reports a press only when it is the first press since release() and at least
 * one grab is active.
 */
#include "ui/platform/SimulatedHotkeys.h"

namespace tolvane {

bool SimulatedHotkeys::grab() {
    if (refusing)
        return false;
    ++grabs_;
    return true;
}

void SimulatedHotkeys::ungrab() {
    if (grabs_ > 0)
        --grabs_;
}

void SimulatedHotkeys::press(std::uint64_t stamp) {
    // A press before release() counts as a repeat and is not reported.
    const bool repeat = held_;
    held_ = true;
    if (grabs_ > 0 && !repeat && onPressed)
        onPressed({stamp, false});
}

void SimulatedHotkeys::release() {
    held_ = false;
}

void SimulatedHotkeys::decide(bool taken) {
    if (onTakenChanged)
        onTakenChanged(taken);
}

} // namespace tolvane
