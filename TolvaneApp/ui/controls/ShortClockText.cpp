#include "ui/controls/ShortClockText.h"

#include "model/ClockText.h"

#include <cmath>
#include <cstdio>

namespace tolvane {

std::string shortClockText(double seconds) {
    if (seconds >= 3600)
        return clockText(seconds);
    // NaN fails the test and reads as 0.
    const int whole = seconds > 0 ? static_cast<int>(std::trunc(seconds)) : 0;
    char text[16];
    std::snprintf(text, sizeof text, "%d:%02d", whole / 60, whole % 60);
    return text;
}

} // namespace tolvane
