/*
 * Checks the text made for a take. This covers the artist names chosen from a DJ name and an
 * optional second name, and the title, day title and release date of a recording time in the
 * caller's time zone. It also covers the final post name and its random suffix. Each test is a
 * table with every expected string written out in full.
 */
#include "takes/TakeTagging.h"
#include "support/SplitMix64.h"
#include "takes/MixcloudPostName.h"

#include "fixtures/UtcDate.h"

#include <gtest/gtest.h>

#include <set>

using namespace tolvane;
using test::utcDate;

namespace {

const std::string longName = std::string(5000, 'x') + " \u00e9";

} // namespace

// artist trims white space and prefers a second name that is not blank over the DJ name. It gives
// nothing when both are blank. nowPlayingArtist looks only at the DJ name and falls back to a
// fixed name. The long case shows that no length limit cuts a name.
TEST(TakeTagging, Artists) {
    using Name = std::optional<std::string>;
    const struct {
        Name dj;
        Name mixcloud;
        Name artist;
        std::string nowPlaying;
    } cases[] = {
        {"  DJ K  ", std::nullopt, "DJ K", "DJ K"},
        {"DJ K", "kmix", "kmix", "DJ K"},
        {"DJ K", " \t\n", "DJ K", "DJ K"},
        {" ", "", std::nullopt, "Tolvane"},
        {std::nullopt, std::nullopt, std::nullopt, "Tolvane"},
        {"\n", std::nullopt, std::nullopt, "Tolvane"},
        // No-break, ideographic and line-separator spaces are white space too.
        {"\u00a0\u3000Sóley Ø\u2028", std::nullopt, "Sóley Ø", "Sóley Ø"},
        {"\u200bZero", std::nullopt, "\u200bZero", "\u200bZero"}, // a zero-width space is not white space
        {longName + "\n", std::nullopt, longName, longName},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TakeTagging::artist(c.dj, c.mixcloud), c.artist) << c.dj.value_or("(none)");
        EXPECT_EQ(TakeTagging::nowPlayingArtist(c.dj), c.nowPlaying) << c.dj.value_or("(none)");
    }
    // Pinned so that renaming the key, which would lose names already stored, fails a test.
    EXPECT_EQ(TakeTagging::djNameKey, "djName");
}

// The title shows day, short month, year and minute, the day title drops the time, and the release
// date is year-month-day. Cases cross a day or a year by zone offset, and they pass through a
// spring gap, an autumn overlap and a half-hour zone. The case half a second before the epoch must
// floor, because cutting toward zero would land on the epoch and show the next day.
TEST(TakeTagging, DateTextsInTheCallersZone) {
    const struct {
        const char* zone;
        SystemTime recorded;
        const char* title;
        const char* dayTitle;
        const char* releaseDate;
    } cases[] = {
        {"UTC", utcDate(2026, 3, 4, 9, 5, 59), "Mix, 4 Mar 2026, 09:05", "Mix, 4 Mar 2026", "2026-03-04"},
        {"UTC", utcDate(2026, 3, 4, 0, 30), "Mix, 4 Mar 2026, 00:30", "Mix, 4 Mar 2026", "2026-03-04"},
        {"UTC", utcDate(2026, 3, 4, 23, 59, 59), "Mix, 4 Mar 2026, 23:59", "Mix, 4 Mar 2026", "2026-03-04"},
        {"UTC", utcDate(2026, 3, 4, 23, 30), "Mix, 4 Mar 2026, 23:30", "Mix, 4 Mar 2026", "2026-03-04"},
        {"GMT+09:00", utcDate(2026, 3, 4, 23, 30), "Mix, 5 Mar 2026, 08:30", "Mix, 5 Mar 2026", "2026-03-05"},
        {"UTC", utcDate(2027, 1, 1, 0, 0), "Mix, 1 Jan 2027, 00:00", "Mix, 1 Jan 2027", "2027-01-01"},
        {"Pacific/Pago_Pago", utcDate(2027, 1, 1, 0, 0), "Mix, 31 Dec 2026, 13:00", "Mix, 31 Dec 2026",
         "2026-12-31"},
        {"Pacific/Kiritimati", utcDate(2026, 12, 31, 10, 0), "Mix, 1 Jan 2027, 00:00", "Mix, 1 Jan 2027",
         "2027-01-01"},
        // Clocks go forward at 02:00 New York time: the minute before and the minute after.
        {"America/New_York", utcDate(2026, 3, 8, 6, 59, 59), "Mix, 8 Mar 2026, 01:59", "Mix, 8 Mar 2026",
         "2026-03-08"},
        {"America/New_York", utcDate(2026, 3, 8, 7, 0), "Mix, 8 Mar 2026, 03:00", "Mix, 8 Mar 2026",
         "2026-03-08"},
        // Clocks go back at 03:00 Berlin time: 02:30 is read twice, an hour apart.
        {"Europe/Berlin", utcDate(2026, 10, 25, 0, 30), "Mix, 25 Oct 2026, 02:30", "Mix, 25 Oct 2026",
         "2026-10-25"},
        {"Europe/Berlin", utcDate(2026, 10, 25, 1, 30), "Mix, 25 Oct 2026, 02:30", "Mix, 25 Oct 2026",
         "2026-10-25"},
        // Half-hour zone, daylight saving ending at the turn of the day.
        {"Australia/Adelaide", utcDate(2026, 4, 4, 15, 45), "Mix, 5 Apr 2026, 02:15", "Mix, 5 Apr 2026",
         "2026-04-05"},
        {"UTC", utcDate(2026, 9, 1, 12, 0), "Mix, 1 Sep 2026, 12:00", "Mix, 1 Sep 2026", "2026-09-01"},
        {"UTC", utcDate(1969, 12, 31, 23, 59, 59) + std::chrono::milliseconds(500), "Mix, 31 Dec 1969, 23:59",
         "Mix, 31 Dec 1969", "1969-12-31"},
    };
    for (const auto& c : cases) {
        // named gives an empty result for an unknown zone, so the assertion stops the test before
        // the dereference.
        const auto zone = TimeZone::named(c.zone);
        ASSERT_TRUE(zone) << c.zone;
        EXPECT_EQ(TakeTagging::title(c.recorded, *zone), c.title) << c.zone;
        EXPECT_EQ(TakeTagging::dayTitle(c.recorded, *zone), c.dayTitle) << c.zone;
        EXPECT_EQ(TakeTagging::releaseDate(c.recorded, *zone), c.releaseDate) << c.zone;
    }
    // Seconds are cut, never rounded up into the next minute or day.
    const auto late = utcDate(2026, 12, 31, 23, 59, 59) + std::chrono::nanoseconds(999'999'999);
    EXPECT_EQ(TakeTagging::title(late, TimeZone::utc()), "Mix, 31 Dec 2026, 23:59");
}

// final trims the entered name. If that is blank, or equal to the proposed name after NFC
// normalization, the proposed name is used, with a space and the suffix added for an unlisted
// post. Any other entry is kept as trimmed, with no suffix and no length limit. The comparison is
// case sensitive, so an entry that differs only in case counts as the user's own.
TEST(MixcloudPostName, FinalName) {
    const std::string proposed = "Mix, 4 Mar 2026";
    const struct {
        const char* entered;
        bool unlisted;
        std::string result;
    } cases[] = {
        {"   ", true, "Mix, 4 Mar 2026 k7qx"},
        {"   ", false, "Mix, 4 Mar 2026"},
        {"Mix, 4 Mar 2026", true, "Mix, 4 Mar 2026 k7qx"},
        {"  Mix, 4 Mar 2026\n", true, "Mix, 4 Mar 2026 k7qx"},
        {"Mix, 4 Mar 2026", false, "Mix, 4 Mar 2026"},
        {" Sunset set ", true, "Sunset set"},
        {" Sunset set ", false, "Sunset set"},
        {"mix, 4 mar 2026", true, "mix, 4 mar 2026"},
        {"", true, "Mix, 4 Mar 2026 k7qx"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MixcloudPostName::final(c.entered, proposed, c.unlisted, "k7qx"), c.result)
            << '"' << c.entered << '"' << c.unlisted;

    // A name typed with a combining accent is the same text as the proposed one in NFC.
    const std::string composed = "Caf\u00e9 night";
    EXPECT_EQ(MixcloudPostName::final("Cafe\u0301 night", composed, true, "abcd"), composed + " abcd");
    EXPECT_EQ(MixcloudPostName::final("Caf\u00e9 nights", composed, true, "abcd"), "Caf\u00e9 nights");
    EXPECT_EQ(MixcloudPostName::final(" " + longName + " ", "Mix", true, "abcd"), longName);
}

// Each suffix is four letters from a 31-letter alphabet, and 400 draws give 1600 letters, enough
// that every letter must appear. A seeded SplitMix64 passed in makes the draw repeatable, and both
// generators end in equal states. The next draw from the same generator gives another suffix,
// which shows the generator is advanced in place.
TEST(MixcloudPostName, RandomSuffixes) {
    EXPECT_EQ(MixcloudPostName::alphabet.size(), 31u);
    std::set<char> seen;
    for (int i = 0; i < 400; ++i) {
        const auto suffix = MixcloudPostName::randomSuffix();
        ASSERT_EQ(suffix.size(), 4u);
        for (const char c : suffix) {
            EXPECT_NE(MixcloudPostName::alphabet.find(c), std::string_view::npos) << suffix;
            seen.insert(c);
        }
    }
    // 1600 fair draws over 31 letters miss one with a probability far below 1e-15.
    EXPECT_EQ(seen.size(), 31u);

    SplitMix64 a(42), b(42);
    const auto first = MixcloudPostName::randomSuffix(a);
    EXPECT_EQ(MixcloudPostName::randomSuffix(b), first);
    EXPECT_EQ(a, b);
    EXPECT_NE(MixcloudPostName::randomSuffix(a), first) << "the generator moves on";
}
