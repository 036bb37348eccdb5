#pragma once

#include "support/Iso8601.h"
#include "support/TimeZone.h"

#include <string>
#include <string_view>

namespace tolvane {

/**
    Dates written for people in a fixed form: the "en_US_POSIX" locale and the Gregorian calendar
    in the zone the caller passes, whatever the user's own locale and calendar are. Any thread may
    call it; each thread keeps its own formatters.
*/
namespace DateText {

/**
    `time` written with a Unicode date pattern ("d MMM y, HH:mm" gives "4 Mar 2026, 09:05").
    Fields are cut, never rounded: 09:05:59.9 is still 09:05.
*/
std::string format(SystemTime time, std::string_view pattern, const TimeZone& zone);

} // namespace DateText
} // namespace tolvane
