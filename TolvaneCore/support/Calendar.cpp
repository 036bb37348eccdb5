/*
 * Implements Calendar's conversions on ICU. Each call builds a fresh Gregorian calendar from the
 * stored zone and first weekday, then sets or reads fields on it. Any ICU failure becomes an empty
 * answer rather than an exception. A week is found by stepping back to the first weekday, then
 * taking the start of that day and the start of the day seven days later.
 */
#include "support/Calendar.h"

#include "support/IcuTime.h"

#include <unicode/gregocal.h>

#include <stdexcept>

namespace tolvane {
namespace {

std::unique_ptr<icu::Calendar> makeCalendar(const Calendar& calendar) {
    UErrorCode status = U_ZERO_ERROR;
    // The calendar takes ownership of the released zone.
    auto made =
        std::make_unique<icu::GregorianCalendar>(IcuTime::zone(calendar.timeZone()).release(), status);
    if (U_FAILURE(status))
        return nullptr;
    // Weekdays 1 to 7 match ICU's UCAL_SUNDAY to UCAL_SATURDAY, which the constructor's range
    // check keeps.
    made->setFirstDayOfWeek(static_cast<UCalendarDaysOfWeek>(calendar.firstWeekday()));
    // LAST reads a skipped 02:30 with the offset from before the change, giving 03:30. FIRST takes
    // the earlier of two repeated times.
    made->setSkippedWallTimeOption(UCAL_WALLTIME_LAST);
    made->setRepeatedWallTimeOption(UCAL_WALLTIME_FIRST);
    return made;
}

/** The first instant of the day `cal` is set to; a midnight that clocks skip gives the change's instant. */
std::optional<SystemTime> startOfDay(icu::Calendar& cal) {
    UErrorCode status = U_ZERO_ERROR;
    const int32_t year = cal.get(UCAL_EXTENDED_YEAR, status);
    const int32_t month = cal.get(UCAL_MONTH, status);
    const int32_t day = cal.get(UCAL_DATE, status);
    if (U_FAILURE(status))
        return std::nullopt;
    // Clearing drops the time of day, so only the date fields set below decide the instant.
    cal.clear();
    // Switched to NEXT_VALID just for this lookup, so a skipped midnight yields the change's
    // instant. It is restored afterwards because weekInterval keeps using the same calendar.
    cal.setSkippedWallTimeOption(UCAL_WALLTIME_NEXT_VALID);
    cal.set(UCAL_EXTENDED_YEAR, year);
    cal.set(UCAL_MONTH, month);
    cal.set(UCAL_DATE, day);
    const UDate start = cal.getTime(status);
    cal.setSkippedWallTimeOption(UCAL_WALLTIME_LAST);
    if (U_FAILURE(status))
        return std::nullopt;
    return IcuTime::fromUDate(start);
}

} // namespace

Calendar::Calendar(TimeZone timeZone, int firstWeekday)
    : timeZone_(std::move(timeZone)), firstWeekday_(firstWeekday) {
    if (firstWeekday < 1 || firstWeekday > 7)
        throw std::invalid_argument("a week begins on a weekday from 1 to 7");
}

std::optional<SystemTime> Calendar::date(const DateComponents& c) const {
    const auto cal = makeCalendar(*this);
    if (!cal)
        return std::nullopt;
    cal->clear();
    cal->set(UCAL_EXTENDED_YEAR, c.year);
    // ICU months count from 0. The calendar is lenient, so c.month 13 becomes month 12, which is
    // January of the next year.
    cal->set(UCAL_MONTH, c.month - 1);
    cal->set(UCAL_DATE, c.day);
    cal->set(UCAL_HOUR_OF_DAY, c.hour);
    cal->set(UCAL_MINUTE, c.minute);
    cal->set(UCAL_SECOND, c.second);
    UErrorCode status = U_ZERO_ERROR;
    const UDate time = cal->getTime(status);
    if (U_FAILURE(status))
        return std::nullopt;
    return IcuTime::fromUDate(time);
}

std::optional<DateComponents> Calendar::components(SystemTime time) const {
    const auto cal = makeCalendar(*this);
    if (!cal)
        return std::nullopt;
    UErrorCode status = U_ZERO_ERROR;
    cal->setTime(IcuTime::toUDate(time), status);
    DateComponents c;
    c.year = cal->get(UCAL_EXTENDED_YEAR, status);
    c.month = cal->get(UCAL_MONTH, status) + 1;
    c.day = cal->get(UCAL_DATE, status);
    c.hour = cal->get(UCAL_HOUR_OF_DAY, status);
    c.minute = cal->get(UCAL_MINUTE, status);
    c.second = cal->get(UCAL_SECOND, status);
    if (U_FAILURE(status))
        return std::nullopt;
    return c;
}

std::optional<DateInterval> Calendar::weekInterval(SystemTime time) const {
    const auto cal = makeCalendar(*this);
    if (!cal)
        return std::nullopt;
    UErrorCode status = U_ZERO_ERROR;
    cal->setTime(IcuTime::toUDate(time), status);
    const int32_t weekday = cal->get(UCAL_DAY_OF_WEEK, status);
    // With Monday first (2), a Thursday (5) steps back (5 - 2 + 7) % 7 = 3 days, and a Sunday (1)
    // steps back 6 days.
    cal->add(UCAL_DATE, -((weekday - firstWeekday_ + 7) % 7), status);
    if (U_FAILURE(status))
        return std::nullopt;
    const auto start = startOfDay(*cal);
    if (!start)
        return std::nullopt;
    // startOfDay left the calendar at the week's first midnight, so seven days on is the next
    // week's first day.
    cal->add(UCAL_DATE, 7, status);
    if (U_FAILURE(status))
        return std::nullopt;
    const auto end = startOfDay(*cal);
    if (!end)
        return std::nullopt;
    return DateInterval{*start, *end};
}

std::optional<SystemTime> Calendar::addingWeeks(int weeks, SystemTime time) const {
    const auto cal = makeCalendar(*this);
    if (!cal)
        return std::nullopt;
    UErrorCode status = U_ZERO_ERROR;
    cal->setTime(IcuTime::toUDate(time), status);
    // Adding weeks moves the wall-clock date and keeps the wall time, so across a clock change the
    // span differs from 7 × 24 hours.
    cal->add(UCAL_WEEK_OF_YEAR, weeks, status);
    const UDate moved = cal->getTime(status);
    if (U_FAILURE(status))
        return std::nullopt;
    const auto result = IcuTime::fromUDate(moved);
    if (!result)
        return std::nullopt;
    // ICU counts whole milliseconds; the rest of the instant moves along unchanged.
    return *result + (time - std::chrono::floor<std::chrono::milliseconds>(time));
}

} // namespace tolvane
