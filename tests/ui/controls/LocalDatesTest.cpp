/*
 * Checks how the date locale is chosen from environment variables, and how LocalDates and
 * TakeTexts write one moment for a given zone and locale, with every view sharing the same time of
 * day.
 */
#include "ui/controls/LocalDates.h"

#include "support/Iso8601.h"
#include "ui/takes/TakeTexts.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace tolvane {
namespace {

// Builds a DateLocale from a map that stands in for the environment. Unset names yield nullptr,
// and the returned pointers stay valid because the map outlives the call.
DateLocale fromVariables(const std::map<std::string, std::string>& variables) {
    return DateLocale::fromEnvironment([&](const char* name) -> const char* {
        const auto found = variables.find(name);
        return found == variables.end() ? nullptr : found->second.c_str();
    });
}

// LC_ALL wins over LC_TIME, which wins over LANG. Empty values count as unset, C and POSIX fall
// back to en_US_POSIX, the codeset and @ modifier are dropped, and LC_MESSAGES plays no part.
TEST(DateLocale, TimesFollowLcAllThenLcTimeThenLang) {
    const struct {
        std::map<std::string, std::string> variables;
        const char* locale;
    } cases[] = {
        {{}, "en_US_POSIX"},
        {{{"LANG", "C.UTF-8"}}, "en_US_POSIX"},
        {{{"LANG", "POSIX"}}, "en_US_POSIX"},
        {{{"LANG", "de_DE.UTF-8"}}, "de_DE"},
        {{{"LANG", "en_US.UTF-8"}, {"LC_TIME", "en_GB.UTF-8"}}, "en_GB"},
        {{{"LANG", "en_US.UTF-8"}, {"LC_TIME", "en_GB.UTF-8"}, {"LC_ALL", "fr_FR.UTF-8@euro"}}, "fr_FR"},
        {{{"LANG", "de_DE.UTF-8"}, {"LC_TIME", ""}, {"LC_ALL", ""}}, "de_DE"},
        {{{"LANG", "en_US.UTF-8"}, {"LC_MESSAGES", "de_DE.UTF-8"}}, "en_US"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(fromVariables(c.variables).name(), c.locale) << testing::PrintToString(c.variables);
}

// With the zone fixed at UTC, the stored 07:50 shows unchanged. Only the locale decides between a
// 12-hour clock, with a narrow no-break space before AM, and a 24-hour one.
TEST(LocalDates, EveryViewWritesTheTimeOfDayAsTheLocaleDoes) {
    const auto created = *Iso8601::parse("2026-03-05T07:50:09Z");
    const struct {
        const char* locale;
        const char* time;
        const char* dateAndTime;
    } cases[] = {
        {"C", "7:50\u202fAM", "Mar 5, 2026, 7:50\u202fAM"},
        {"en_US.UTF-8", "7:50\u202fAM", "Mar 5, 2026, 7:50\u202fAM"},
        {"en_GB.UTF-8", "07:50", "5 Mar 2026, 07:50"},
        {"de_DE.UTF-8", "07:50", "05.03.2026, 07:50"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.locale);
        const DateStyle style{TimeZone::utc(), DateLocale::named(c.locale)};
        const QString time = LocalDates::timeOfDay(created, style);
        EXPECT_EQ(time.toStdString(), c.time);
        EXPECT_EQ(LocalDates::dateAndTime(created, style).toStdString(), c.dateAndTime);
        // One clock: the card's time stands as it is in the playback bar's date and the list's title.
        EXPECT_EQ(TakeTexts::cardTime(created, style), time);
        EXPECT_TRUE(LocalDates::dateAndTime(created, style).endsWith(time));
        EXPECT_TRUE(TakeTexts::listTitle(created, style).endsWith(time));
    }
}

// Tokyo is nine hours ahead of UTC, so 21:41 becomes 06:41 on the next day, and the weekday
// follows the shifted day.
TEST(LocalDates, TheZoneMovesTheClockAndTheDay) {
    const auto created = *Iso8601::parse("2026-03-05T21:41:09Z");
    const DateStyle tokyo{*TimeZone::named("Asia/Tokyo"), DateLocale::named("en_GB")};
    EXPECT_EQ(LocalDates::dateAndTime(created, tokyo).toStdString(), "6 Mar 2026, 06:41");
    EXPECT_EQ(LocalDates::withFields(created, "EEEdMMM", tokyo).toStdString(), "Fri, 6 Mar");
}

} // namespace
} // namespace tolvane
