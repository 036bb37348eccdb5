#pragma once

#include <string>

namespace tolvane {

/**
    The playback bar's position text: "M:SS" below an hour ("0:59", "12:34", "59:59"), the clock's
    "H:MM:SS" from an hour on. Whole seconds cut toward zero; a negative value or one that is not a
    number reads 0:00.
*/
std::string shortClockText(double seconds);

} // namespace tolvane
