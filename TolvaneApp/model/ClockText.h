#pragma once

#include <string>

namespace tolvane {

/**
    A duration as the clocks show it, "H:MM:SS": whole seconds cut toward zero, hours without
    leading zeros and as many digits as they need. A negative value or NaN shows 0:00:00; a value
    beyond what 64 bits of seconds hold shows the largest such duration.
*/
std::string clockText(double seconds);

} // namespace tolvane
