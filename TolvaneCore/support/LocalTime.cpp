#include "support/LocalTime.h"

#include <ctime>

namespace tolvane {

DateComponents LocalTime::components(SystemTime time) {
    const std::time_t t = std::chrono::system_clock::to_time_t(time);
    // localtime_r keeps the zone the process saw first; tzset reads TZ and /etc/localtime again.
    ::tzset();
    std::tm local{};
    ::localtime_r(&t, &local);
    return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec};
}

} // namespace tolvane
