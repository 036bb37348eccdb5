#include "support/TimeZone.h"

#include "support/IcuTime.h"

#include <unicode/unistr.h>

#include <cmath>

namespace tolvane {
namespace {

std::string idOf(const icu::TimeZone& zone) {
    icu::UnicodeString id;
    zone.getID(id);
    std::string text;
    id.toUTF8String(text);
    return text;
}

} // namespace

TimeZone TimeZone::current() {
    // ICU's default zone is fixed at its first use; the system's may have changed since.
    const std::unique_ptr<icu::TimeZone> host(icu::TimeZone::detectHostTimeZone());
    if (!host || *host == icu::TimeZone::getUnknown())
        return utc();
    return TimeZone(idOf(*host));
}

TimeZone TimeZone::utc() {
    return TimeZone("UTC");
}

std::optional<TimeZone> TimeZone::named(std::string_view identifier) {
    const std::unique_ptr<icu::TimeZone> zone(icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(
        icu::StringPiece(identifier.data(), static_cast<int32_t>(identifier.size())))));
    if (!zone || *zone == icu::TimeZone::getUnknown())
        return std::nullopt;
    return TimeZone(idOf(*zone));
}

std::unique_ptr<icu::TimeZone> IcuTime::zone(const TimeZone& timeZone) {
    const auto& id = timeZone.identifier();
    std::unique_ptr<icu::TimeZone> made(icu::TimeZone::createTimeZone(
        icu::UnicodeString::fromUTF8(icu::StringPiece(id.data(), static_cast<int32_t>(id.size())))));
    if (!made || *made == icu::TimeZone::getUnknown())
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
