#pragma once

#include "support/Calendar.h"
#include "support/Iso8601.h"

namespace tolvane {

/**
    Wall-clock time in the zone the system is set to at the moment of the call (TZ, else
    /etc/localtime, in any form the C library reads), for names and records that people and other
    programs read as local time. A zone that changes while the process runs is followed. Any thread.
*/
namespace LocalTime {

DateComponents components(SystemTime time);

} // namespace LocalTime
} // namespace tolvane
