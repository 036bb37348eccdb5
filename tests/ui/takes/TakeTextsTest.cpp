/*
 * Checks the texts TakeTexts formats for the takes page. These cover the count of takes with their
 * running time, single durations, card and list dates in several locales and zones, byte counts in
 * decimal units, and the detail line with its sample rate. Each test feeds edge values through the
 * formatters, such as NaN, infinities, the int64 maximum and Take::distantPast, and expects either
 * a bounded text or the dash.
 */
#include "ui/takes/TakeTexts.h"

#include "support/Iso8601.h"

#include <gtest/gtest.h>

#include <limits>

namespace tolvane {
namespace {

// Builds a take whose only set field is its length in seconds.
Take lasting(double seconds) {
    Take take;
    take.seconds = seconds;
    return take;
}

TEST(TakeTexts, SummaryCountsTakesAndTheirRunningTime) {
    const struct {
        std::vector<Take> takes;
        const char* text;
    } cases[] = {
        {{}, "0 TAKES, 0 MIN"},
        {{lasting(1954)}, "1 TAKE, 33 MIN"},
        {{lasting(3600), lasting(300)}, "2 TAKES, 1 HR, 5 MIN"},
        {{lasting(7200)}, "1 TAKE, 2 HR"},
        {{lasting(29), lasting(std::numeric_limits<double>::quiet_NaN())}, "2 TAKES, 0 MIN"},
    };
    // 1954 s rounds to 33 min, and 3600 + 300 gives 1 HR, 5 MIN. A whole 7200 drops the minutes. A
    // NaN length adds nothing, so 29 s alone rounds to 0 MIN.
    for (const auto& c : cases)
        EXPECT_EQ(TakeTexts::summary(c.takes).toStdString(), c.text);
    // 90 s is 1.5 min, which rounds up to 2.
    EXPECT_EQ(TakeTexts::duration(90).toStdString(), "2 min") << "a part minute rounds to the nearest";
    // Even an absurd length gives a finite hours-and-minutes text.
    EXPECT_EQ(TakeTexts::duration(1e300).toStdString(), "16666666666666 hr, 40 min");
}

TEST(TakeTexts, DatesFollowTheLocaleAndTheDistantPastIsADash) {
    // 21:41:09 UTC is 06:41 on Friday 6 March in Tokyo, nine hours ahead.
    const auto created = *Iso8601::parse("2026-03-05T21:41:09Z");
    const auto utc = TimeZone::utc();
    const struct {
        const char* locale;
        TimeZone zone;
        const char* date;
        const char* time;
        const char* title;
    } cases[] = {
        {"en_US", utc, "THU, MAR 5", "9:41\u202fPM", "Mar 5, 9:41\u202fPM"},
        {"en_GB", utc, "THU, 5 MAR", "21:41", "5 Mar, 21:41"},
        {"de_DE.UTF-8", utc, "DO., 5. MÄRZ", "21:41", "5. März, 21:41"},
        {"en_US", *TimeZone::named("Asia/Tokyo"), "FRI, MAR 6", "6:41\u202fAM", "Mar 6, 6:41\u202fAM"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.locale);
        const DateStyle style{c.zone, DateLocale::named(c.locale)};
        EXPECT_EQ(TakeTexts::cardDate(created, style).toStdString(), c.date);
        EXPECT_EQ(TakeTexts::cardTime(created, style).toStdString(), c.time);
        EXPECT_EQ(TakeTexts::listTitle(created, style).toStdString(), c.title);
        // A creation time of Take::distantPast shows as the dash in all three texts, in every
        // locale.
        for (const QString& text :
             {TakeTexts::cardDate(Take::distantPast, style), TakeTexts::cardTime(Take::distantPast, style),
              TakeTexts::listTitle(Take::distantPast, style)})
            EXPECT_EQ(text, TakeTexts::dash);
    }
}

// Units step by 1000. 12499 gives 12 KB, and 999999 rounds up into the next unit as 1 MB. Zero and
// negative counts read Zero KB, a single byte is singular, and the int64 maximum, about 9.22e18,
// gives 9.22 EB.
TEST(TakeTexts, ByteCountsInDecimalUnits) {
    const struct {
        std::int64_t bytes;
        const char* text;
    } cases[] = {
        {0, "Zero KB"},          {-5, "Zero KB"},
        {1, "1 byte"},           {999, "999 bytes"},
        {1000, "1 KB"},          {12499, "12 KB"},
        {999999, "1 MB"},        {1234567, "1.2 MB"},
        {562000000, "562 MB"},   {1200000000, "1.2 GB"},
        {1234567890, "1.23 GB"}, {std::numeric_limits<std::int64_t>::max(), "9.22 EB"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TakeTexts::byteCount(c.bytes).toStdString(), c.text) << c.bytes;
}

// Rates drop their fraction, so 48000.9 shows as 48000. Zero shows as 0 Hz. NaN, the infinities
// and ±1e19 show as the dash.
TEST(TakeTexts, SampleRatesAreWholeHertzOrADash) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double infinity = std::numeric_limits<double>::infinity();
    const struct {
        double hertz;
        const char* detail;
    } cases[] = {
        {44100, "562 MB, 44100 Hz"}, {48000.9, "562 MB, 48000 Hz"}, {0, "562 MB, 0 Hz"}, {nan, "562 MB, —"},
        {infinity, "562 MB, —"},     {-infinity, "562 MB, —"},      {1e19, "562 MB, —"}, {-1e19, "562 MB, —"},
    };
    for (const auto& c : cases) {
        Take take;
        take.bytes = 562000000;
        take.sampleRate = c.hertz;
        EXPECT_EQ(TakeTexts::detailLine(take).toStdString(), c.detail) << c.hertz;
    }
}

} // namespace
} // namespace tolvane
