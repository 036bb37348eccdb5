/*
 * Tests TimeZone, Calendar and DateText against real zone data. It covers lookup by identifier and
 * from the TZ variable, conversion between wall-clock DateComponents and SystemTime, week
 * intervals under a chosen first weekday, adding weeks, and formatting in a fixed locale. Expected
 * instants are always written with utcDate, so the gap between a row's wall fields and its instant
 * is the zone's offset at that moment.
 */
#include "support/Calendar.h"
#include "support/DateText.h"

#include "fixtures/ScopedVariable.h"
#include "fixtures/UtcDate.h"

#include <gtest/gtest.h>

#include <unicode/locid.h>

#include <ctime>
#include <string>

using namespace tolvane;
using test::utcDate;

namespace {

// Unwraps TimeZone::named and throws on an unknown identifier, so a table row with a bad zone
// fails loudly instead of dereferencing an empty optional.
TimeZone zone(const char* identifier) {
    const auto found = TimeZone::named(identifier);
    if (!found)
        throw std::runtime_error(std::string("no zone ") + identifier);
    return *found;
}

} // namespace

TEST(TimeZone, NamesAndTheSystemZone) {
    EXPECT_EQ(zone("Asia/Tokyo").identifier(), "Asia/Tokyo");
    EXPECT_EQ(zone("GMT+09:00").identifier(), "GMT+09:00");
    EXPECT_EQ(TimeZone::utc().identifier(), "UTC");
    EXPECT_FALSE(TimeZone::named("Nowhere/Atlantis"));
    EXPECT_FALSE(TimeZone::named(""));

    // The second ScopedVariable changes TZ while the first is still in scope, so the changed
    // answer shows that current() reads TZ on each call.
    const test::ScopedVariable saoPaulo("TZ", "America/Sao_Paulo");
    EXPECT_EQ(TimeZone::current().identifier(), "America/Sao_Paulo");
    const test::ScopedVariable kiritimati("TZ", "Pacific/Kiritimati");
    EXPECT_EQ(TimeZone::current().identifier(), "Pacific/Kiritimati") << "read afresh, not cached";
}

TEST(TimeZone, ASystemSetByAPosixRuleGetsTheOffsetItHasNow) {
    // A POSIX rule names no zone, so current() reports the offset in force as GMT+hh:mm. POSIX
    // writes offsets west-positive, so "JST-9" is nine hours ahead and becomes GMT+09:00.
    const struct {
        const char* tz;
        const char* identifier;
    } cases[] = {
        {"CET-1", "GMT+01:00"},       {"JST-9", "GMT+09:00"}, {"<+0330>-3:30", "GMT+03:30"},
        {"<-0230>2:30", "GMT-02:30"}, {"UTC0", "UTC"},
    };
    for (const auto& c : cases) {
        const test::ScopedVariable tz("TZ", c.tz);
        EXPECT_EQ(TimeZone::current().identifier(), c.identifier) << c.tz;
        // The fallback identifier must itself be accepted by named(), so it stays usable as a
        // zone.
        EXPECT_TRUE(TimeZone::named(TimeZone::current().identifier())) << c.tz;
    }
    // With daylight rules, the offset of the moment: summer or winter as the C library has it.
    const test::ScopedVariable rule("TZ", "CET-1CEST,M3.5.0,M10.5.0/3");
    ::tzset();
    // The expectation takes tm_isdst from localtime_r at the same moment, so the test holds in
    // either season.
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&now, &local);
    EXPECT_EQ(TimeZone::current().identifier(), local.tm_isdst > 0 ? "GMT+02:00" : "GMT+01:00");
}

TEST(Calendar, WallClockDatesAndBack) {
    // Each row pairs a zone's wall reading with the instant it names. For example, Tokyo at +9
    // shows 08:30 of the next day for 23:30 UTC, and Kolkata at +5:30 checks an instant before the
    // epoch.
    const struct {
        const char* zone;
        DateComponents wall;
        SystemTime instant;
    } cases[] = {
        {"UTC", {2026, 9, 25, 22, 10, 4}, utcDate(2026, 9, 25, 22, 10, 4)},
        {"Asia/Tokyo", {2027, 1, 1, 8, 30, 0}, utcDate(2026, 12, 31, 23, 30)},
        {"America/New_York", {2026, 3, 8, 3, 0, 0}, utcDate(2026, 3, 8, 7)},
        {"Europe/Berlin", {2026, 10, 25, 3, 0, 0}, utcDate(2026, 10, 25, 2)},
        {"Asia/Kolkata", {1969, 12, 31, 23, 59, 59}, utcDate(1969, 12, 31, 18, 29, 59)},
    };
    for (const auto& c : cases) {
        const Calendar calendar(zone(c.zone));
        EXPECT_EQ(calendar.date(c.wall), c.instant) << c.zone;
        EXPECT_EQ(calendar.components(c.instant), c.wall) << c.zone;
    }
}

TEST(Calendar, SkippedAndRepeatedWallTimesAndOverflow) {
    const Calendar berlin(zone("Europe/Berlin"));
    // 02:30 does not exist on the day clocks go forward: read as 03:30 summer time.
    EXPECT_EQ(berlin.date({2026, 3, 29, 2, 30, 0}), utcDate(2026, 3, 29, 1, 30));
    // 02:30 happens twice on the day clocks go back: the first, still in summer time.
    EXPECT_EQ(berlin.date({2026, 10, 25, 2, 30, 0}), utcDate(2026, 10, 25, 0, 30));
    // Fields out of range carry over.
    EXPECT_EQ(Calendar(TimeZone::utc()).date({2026, 13, 1, 0, 0, 0}), utcDate(2027, 1, 1));
    // Hour 24 carries into the next day. That year has no leap day, so day 29 of month 2 is
    // already the 1st of month 3, and 24 hours more makes it the 2nd.
    EXPECT_EQ(Calendar(TimeZone::utc()).date({2026, 2, 29, 24, 0, 0}), utcDate(2026, 3, 2));
    // Beyond what a SystemTime holds there is no date.
    EXPECT_FALSE(Calendar(TimeZone::utc()).date({3000, 1, 1, 0, 0, 0}));
    EXPECT_FALSE(Calendar(TimeZone::utc()).date({1500, 1, 1, 0, 0, 0}));
    // The first weekday is checked at construction: 0 and 8 throw, while the rows below use 1 for
    // Sunday weeks and 2 for Monday weeks.
    EXPECT_THROW(Calendar(TimeZone::utc(), 0), std::invalid_argument);
    EXPECT_THROW(Calendar(TimeZone::utc(), 8), std::invalid_argument);
}

TEST(Calendar, WeeksFollowTheFirstWeekdayAndTheZone) {
    // A week runs from local midnight on the first weekday up to, but not including, the next such
    // midnight, expressed in UTC. It is 168 hours only when no clock change falls inside. The
    // Berlin spring week runs from 23:00 UTC to 22:00 UTC, which is 167 hours.
    const struct {
        const char* name;
        const char* zone;
        int firstWeekday;
        SystemTime time;
        DateInterval week;
    } cases[] = {
        {"Sunday weeks across the year end",
         "UTC",
         1,
         utcDate(2026, 12, 31, 15),
         {utcDate(2026, 12, 27), utcDate(2027, 1, 3)}},
        {"Monday weeks across the year end, local midnight",
         "Europe/Berlin",
         2,
         utcDate(2027, 1, 1, 11),
         {utcDate(2026, 12, 27, 23), utcDate(2027, 1, 3, 23)}},
        {"the week's first instant",
         "UTC",
         2,
         utcDate(2026, 3, 2),
         {utcDate(2026, 3, 2), utcDate(2026, 3, 9)}},
        {"the last instant before the next week",
         "UTC",
         2,
         utcDate(2026, 3, 8, 23, 59, 59),
         {utcDate(2026, 3, 2), utcDate(2026, 3, 9)}},
        {"a week in which clocks go forward is an hour short",
         "Europe/Berlin",
         2,
         utcDate(2026, 3, 29, 12),
         {utcDate(2026, 3, 22, 23), utcDate(2026, 3, 29, 22)}},
        {"a week in which clocks go back is an hour long",
         "America/New_York",
         1,
         utcDate(2026, 11, 4),
         {utcDate(2026, 11, 1, 4), utcDate(2026, 11, 8, 5)}},
        {"a day whose midnight is skipped begins at the change",
         "America/Sao_Paulo",
         1,
         utcDate(2018, 11, 6),
         {utcDate(2018, 11, 4, 3), utcDate(2018, 11, 11, 2)}},
        {"a zone far ahead puts the instant in the next year's week",
         "Pacific/Kiritimati",
         6,
         utcDate(2026, 12, 31, 12),
         {utcDate(2026, 12, 31, 10), utcDate(2027, 1, 7, 10)}},
    };
    for (const auto& c : cases) {
        const Calendar calendar(zone(c.zone), c.firstWeekday);
        EXPECT_EQ(calendar.weekInterval(c.time), c.week) << c.name;
    }
}

TEST(Calendar, AddingWeeksKeepsTheWallClock) {
    const Calendar berlin(zone("Europe/Berlin"), 2);
    // Monday 00:00 summer time, one week back: Monday 00:00 winter time, 167 hours earlier.
    EXPECT_EQ(berlin.addingWeeks(-1, utcDate(2026, 3, 29, 22)), utcDate(2026, 3, 22, 23));
    // Across the year end, a week ahead keeps 12:00 Berlin winter time, so the result is exactly
    // 168 hours later.
    EXPECT_EQ(berlin.addingWeeks(1, utcDate(2026, 12, 28, 11)), utcDate(2027, 1, 4, 11));
    const auto fine = utcDate(2026, 5, 1) + std::chrono::nanoseconds(123456789);
    // Nanoseconds survive, and with no clock change in those two weeks the result is exactly 336
    // hours earlier.
    EXPECT_EQ(berlin.addingWeeks(-2, fine), fine - std::chrono::hours(24 * 14));
}

// The same instant falls on the next calendar day once the zone is +9 or +5:30, so the zone
// argument and not the process zone decides the date.
TEST(DateText, FixedLocaleInTheGivenZone) {
    const auto t = utcDate(2026, 3, 4, 23, 30);
    EXPECT_EQ(DateText::format(t, "d MMM y, HH:mm", TimeZone::utc()), "4 Mar 2026, 23:30");
    EXPECT_EQ(DateText::format(t, "d MMM y, HH:mm", zone("GMT+09:00")), "5 Mar 2026, 08:30");
    EXPECT_EQ(DateText::format(t, "y-MM-dd", zone("Asia/Kolkata")), "2026-03-05");

    // The process's own locale plays no part.
    UErrorCode status = U_ZERO_ERROR;
    // The ICU default locale is switched to German and restored afterwards; the English month
    // abbreviation shows that format() ignores it.
    const icu::Locale before = icu::Locale::getDefault();
    icu::Locale::setDefault(icu::Locale("de_DE"), status);
    EXPECT_EQ(DateText::format(utcDate(2026, 9, 1), "d MMM y", TimeZone::utc()), "1 Sep 2026");
    icu::Locale::setDefault(before, status);
}
