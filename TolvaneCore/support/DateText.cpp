/*
 * Formats instants with ICU date patterns in the en_US_POSIX locale, keeping one formatter per
 * pattern on each thread. format() finds or builds the formatter for the pattern, sets the
 * caller's zone on it, and writes the text. Because the zone is set on every call, a cached
 * formatter never carries a previous caller's zone.
 */
#include "support/DateText.h"

#include "support/IcuTime.h"

#include <unicode/gregocal.h>
#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>

#include <map>
#include <memory>
#include <stdexcept>

namespace tolvane::DateText {
namespace {

icu::UnicodeString unicode(std::string_view text) {
    return icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
}

// Formatters are costly to make and not safe to share between threads while they format.
icu::SimpleDateFormat& formatter(std::string_view pattern) {
    // std::less<> lets find() take the string_view pattern without building a std::string.
    thread_local std::map<std::string, std::unique_ptr<icu::SimpleDateFormat>, std::less<>> made;
    const auto found = made.find(pattern);
    if (found != made.end())
        return *found->second;
    const icu::Locale posix("en_US_POSIX");
    UErrorCode status = U_ZERO_ERROR;
    auto format = std::make_unique<icu::SimpleDateFormat>(unicode(pattern), posix, status);
    // The calendar is set only if the formatter was made. A failure in either step throws before
    // anything is cached, so the next call tries again.
    if (U_SUCCESS(status))
        format->adoptCalendar(new icu::GregorianCalendar(posix, status));
    if (U_FAILURE(status))
        throw std::runtime_error("cannot make a date formatter: " + std::string(u_errorName(status)));
    return *made.emplace(std::string(pattern), std::move(format)).first->second;
}

} // namespace

std::string format(SystemTime time, std::string_view pattern, const TimeZone& zone) {
    auto& dateFormat = formatter(pattern);
    // The formatter takes ownership of the released zone and drops the one it held.
    dateFormat.adoptTimeZone(IcuTime::zone(zone).release());
    icu::UnicodeString text;
    dateFormat.format(IcuTime::toUDate(time), text);
    std::string result;
    text.toUTF8String(result);
    return result;
}

} // namespace tolvane::DateText
