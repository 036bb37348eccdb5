#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tolvane {

/**
    A time zone by its identifier: an IANA name ("Europe/Berlin", "UTC") or a fixed offset from GMT
    ("GMT+09:00"). Dates that the system shows or names are worked out in the zone a caller passes,
    never in the process's own. The rules behind an identifier are ICU's, the same on every machine.
    A plain value; any thread may use it.
*/
class TimeZone {
public:
    /**
        The zone the system is set to now (TZ, else /etc/localtime). A setting that names no zone
        (a POSIX rule such as "CET-1CEST,M3.5.0,M10.5.0/3") gives the fixed offset the system has
        now ("GMT+01:00"); UTC when it cannot tell.
    */
    static TimeZone current();
    static TimeZone utc();
    /** The zone of `identifier`; nothing for a name that no zone carries. */
    static std::optional<TimeZone> named(std::string_view identifier);

    const std::string& identifier() const { return identifier_; }
    bool operator==(const TimeZone&) const = default;

private:
    explicit TimeZone(std::string identifier) : identifier_(std::move(identifier)) {}

    std::string identifier_;
};

} // namespace tolvane
