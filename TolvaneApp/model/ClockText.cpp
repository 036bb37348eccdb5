#include "model/ClockText.h"

#include <cinttypes>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>

namespace tolvane {

std::string clockText(double seconds) {
    std::int64_t whole = 0;
    // 2^63 is the first double beyond the 64-bit range; NaN fails the first test and shows 0.
    if (seconds >= 9223372036854775808.0)
        whole = std::numeric_limits<std::int64_t>::max();
    else if (seconds > 0)
        whole = static_cast<std::int64_t>(std::trunc(seconds));
    char text[40];
    std::snprintf(text, sizeof text, "%" PRId64 ":%02d:%02d", whole / 3600,
                  static_cast<int>(whole % 3600 / 60), static_cast<int>(whole % 60));
    return text;
}

} // namespace tolvane
