#include "support/TimeZone.h"

#include "support/IcuTime.h"

#include <unicode/unistr.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>

namespace tolvane {
namespace {

std::string idOf(const icu::TimeZone& zone) {
    icu::UnicodeString id;
    zone.getID(id);
    std::string text;
    id.toUTF8String(text);
    return text;
}

/** The zone ICU knows by `identifier`; none for a name that no zone carries. */
std::unique_ptr<icu::TimeZone> known(std::string_view identifier) {
    std::unique_ptr<icu::TimeZone> zone(icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(
        icu::StringPiece(identifier.data(), static_cast<int32_t>(identifier.size())))));
    if (!zone || *zone == icu::TimeZone::getUnknown())
        return nullptr;
    return zone;
}

/** The C library's offset from UTC now, in seconds, read afresh (tzset reads TZ and /etc/localtime). */
long systemOffsetNow() {
    const std::time_t now = std::time(nullptr);
    ::tzset();
    std::tm local{};
    if (::localtime_r(&now, &local) == nullptr)
        return 0;
    return local.tm_gmtoff;
}

/** The offset from UTC of `zone` now, in seconds. */
long offsetNow(const icu::TimeZone& zone) {
    int32_t raw = 0;
    int32_t daylight = 0;
    UErrorCode status = U_ZERO_ERROR;
    zone.getOffset(IcuTime::toUDate(std::chrono::system_clock::now()), false, raw, daylight, status);
    return U_SUCCESS(status) ? (raw + daylight) / 1000 : 0;
}

} // namespace

TimeZone TimeZone::current() {
    // ICU's default zone is fixed at its first use; the system's may have changed since.
    const std::unique_ptr<icu::TimeZone> host(icu::TimeZone::detectHostTimeZone());
    const long system = systemOffsetNow();
    if (host && *host != icu::TimeZone::getUnknown()) {
        // Only a zone that can be named again, and that agrees with the C library now: ICU keeps
        // a POSIX rule such as "CET-1" under a name no zone carries, and reads one with daylight
        // rules ("CET-1CEST,M3.5.0,M10.5.0/3") as UTC.
        if (const auto zone = known(idOf(*host)); zone && offsetNow(*zone) == system)
            return TimeZone(idOf(*zone));
    }
    // The offset the system has now, which holds until its next daylight change.
    const int minutes = static_cast<int>(std::labs(system) / 60 % (24 * 60));
    char identifier[32];
    std::snprintf(identifier, sizeof identifier, "GMT%c%02d:%02d", system < 0 ? '-' : '+', minutes / 60,
                  minutes % 60);
    return system == 0 ? utc() : TimeZone(identifier);
}

TimeZone TimeZone::utc() {
    return TimeZone("UTC");
}

std::optional<TimeZone> TimeZone::named(std::string_view identifier) {
    if (const auto zone = known(identifier))
        return TimeZone(idOf(*zone));
    return std::nullopt;
}

std::unique_ptr<icu::TimeZone> IcuTime::zone(const TimeZone& timeZone) {
    std::unique_ptr<icu::TimeZone> made = known(timeZone.identifier());
    if (!made)
        made.reset(icu::TimeZone::getGMT()->clone());
    return made;
}

UDate IcuTime::toUDate(SystemTime time) {
    return static_cast<UDate>(std::chrono::floor<std::chrono::milliseconds>(time).time_since_epoch().count());
}

std::optional<SystemTime> IcuTime::fromUDate(UDate date) {
    using Milliseconds = std::chrono::milliseconds;
    constexpr auto limit = std::chrono::duration_cast<Milliseconds>(SystemTime::duration::max()).count();
    if (!(date > -static_cast<double>(limit) && date < static_cast<double>(limit)))
        return std::nullopt;
    return SystemTime(std::chrono::duration_cast<SystemTime::duration>(
        Milliseconds(static_cast<Milliseconds::rep>(std::llround(date)))));
}

} // namespace tolvane
