#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace tolvane {

using SystemTime = std::chrono::system_clock::time_point;

/** ISO 8601 dates in UTC without fractional seconds, as the stored files hold them ("2026-12-14T17:13:47Z").
 */
namespace Iso8601 {

/** Whole seconds, truncated toward the past. */
std::string format(SystemTime time);

/**
    Reads "YYYY-MM-DDTHH:MM:SSZ" or the same with a "+hh:mm"/"-hh:mm" offset. Anything else,
    fractional seconds included, gives nothing, and so does a date SystemTime cannot hold (its
    nanoseconds reach from 1677-09-21 to 2262-04-11).
*/
std::optional<SystemTime> parse(std::string_view text);

} // namespace Iso8601
} // namespace tolvane
