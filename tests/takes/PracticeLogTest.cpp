/*
 * Tests PracticeLog: its entries, week summaries, weekly comparisons, and the JSON file it keeps
 * in the takes folder. Entries are built with a helper that defaults to an hour with no clips, and
 * their order is checked by take name. Weeks are cut by a Calendar made of a time zone and a first
 * weekday. File tests use a fresh folder each time and read the written text back. They also plant
 * damaged and non-regular files that must be set aside on the next save.
 */
#include "takes/PracticeLog.h"

#include "fixtures/DamagedFiles.h"
#include "fixtures/TestEnvironment.h"
#include "fixtures/UtcDate.h"
#include "support/FileIO.h"

#include <gtest/gtest.h>

#include <limits>

using namespace tolvane;
using test::utcDate;

namespace {

using Direction = WeeklyComparison::Change::Direction;

// Arguments follow PracticeEntry's constructor order: take, recorded, seconds, clips, dead-air
// seconds, loudness, star.
PracticeEntry entry(std::string take, SystemTime recorded, double seconds = 3600, std::int64_t clips = 0,
                    double deadAir = 0, std::optional<double> loudness = std::nullopt,
                    std::optional<std::int64_t> star = std::nullopt) {
    return PracticeEntry(std::move(take), recorded, seconds, clips, deadAir, loudness, star);
}

// Take names in log order, so a whole ordering can be checked in one assertion.
std::vector<std::string> takes(const PracticeLog& log) {
    std::vector<std::string> names;
    for (const auto& e : log.entries())
        names.push_back(e.take);
    return names;
}

/** Monday weeks in UTC. */
const Calendar mondays(TimeZone::utc(), 2);

} // namespace

// The log keeps entries sorted by recorded time, with equal times in the order given. Recording a
// take already in the log replaces that entry and keeps its star unless the new entry brings one.
// If the new entry has a new date, it moves to that date's place. Names that differ only in
// Unicode composition (é as one code point, or e plus a combining accent) are the same take, so
// the log ends with five entries.
TEST(PracticeLog, RecordingKeepsDateOrderAndStars) {
    PracticeLog log({entry("b.caf", utcDate(2026, 3, 2)), entry("a.caf", utcDate(2026, 3, 1)),
                     entry("c.caf", utcDate(2026, 3, 2))});
    EXPECT_EQ(takes(log), (std::vector<std::string>{"a.caf", "b.caf", "c.caf"})) << "sorted, ties kept";

    log.setStar(4, "b.caf");
    log.record(entry("b.caf", utcDate(2026, 3, 2), 1800, 3));
    EXPECT_EQ(takes(log), (std::vector<std::string>{"a.caf", "b.caf", "c.caf"})) << "replaced in place";
    EXPECT_EQ(log.entries()[1].seconds, 1800);
    EXPECT_EQ(log.entries()[1].star, 4) << "the old star survives a new entry without one";

    log.record(entry("b.caf", utcDate(2026, 3, 2), 1800, 3, 0, std::nullopt, 2));
    EXPECT_EQ(log.entries()[1].star, 2) << "a star on the new entry wins";

    log.record(entry("early.caf", utcDate(2026, 2, 1)));
    EXPECT_EQ(log.entries().front().take, "early.caf");
    log.record(entry("c.caf", utcDate(2025, 1, 1)));
    EXPECT_EQ(takes(log), (std::vector<std::string>{"c.caf", "early.caf", "a.caf", "b.caf"}))
        << "a new date moves the replaced entry";

    // The same name typed with a combining accent is the same take.
    log.record(entry("caf\u00e9.caf", utcDate(2026, 4, 1), 100));
    log.record(entry("cafe\u0301.caf", utcDate(2026, 4, 1), 200));
    EXPECT_EQ(log.entries().size(), 5u);
    EXPECT_EQ(log.entries().back().seconds, 200);
}

// Stars are clamped into 1 to 5: 0 and -7 become 1, and 9 becomes 5. nullopt clears the star. A
// star for a take that is not in the log changes nothing.
TEST(PracticeLog, StarsAndPruning) {
    PracticeLog log({entry("a.caf", utcDate(2026, 3, 1)), entry("b.caf", utcDate(2026, 3, 2)),
                     entry("\u00c5se.caf", utcDate(2026, 3, 3))});
    const struct {
        std::optional<std::int64_t> given;
        std::optional<std::int64_t> stored;
    } stars[] = {{3, 3}, {0, 1}, {-7, 1}, {9, 5}, {5, 5}, {1, 1}, {std::nullopt, std::nullopt}};
    for (const auto& s : stars) {
        log.setStar(s.given, "a.caf");
        EXPECT_EQ(log.entries()[0].star, s.stored) << s.given.value_or(-99);
    }
    const auto before = log;
    log.setStar(3, "missing.caf");
    EXPECT_EQ(log, before);
    // An entry value keeps whatever is assigned to it; only the log holds stars within 1 to 5.
    auto raw = entry("x.caf", utcDate(2026, 1, 1));
    raw.star = 9;
    EXPECT_EQ(raw.star, 9);

    // keep drops every entry whose take is not in the list, matching names across Unicode
    // composition and keeping date order. An empty list empties the log.
    log.keep({"A\u030ase.caf", "a.caf", "gone.caf"});
    EXPECT_EQ(takes(log), (std::vector<std::string>{"a.caf", "\u00c5se.caf"}));
    log.keep({});
    EXPECT_TRUE(log.entries().empty());
}

// The week of Wednesday 4 March 2026 starts on Monday 2 March; entries 1 ns before it and at the
// next Monday fall outside. The three takes inside give 7200 s, 6 clips, 60 s of dead air, and -12
// LUFS, the plain mean of -10 and -14, with the take that has no loudness left out. That makes 3
// clips and 30 s of dead air per hour and 40-minute sets.
TEST(PracticeLog, WeekSummaries) {
    const auto monday = utcDate(2026, 3, 2);
    const auto nextMonday = utcDate(2026, 3, 9);
    const PracticeLog log({
        entry("before.caf", monday - std::chrono::nanoseconds(1), 600, 9, 9, -1),
        entry("first.caf", monday, 3600, 2, 30, -10),
        entry("second.caf", utcDate(2026, 3, 5), 1800, 1, 15),
        entry("third.caf", nextMonday - std::chrono::seconds(1), 1800, 3, 15, -14),
        entry("next.caf", nextMonday, 600, 9, 9, -1),
    });
    const auto week = log.week(utcDate(2026, 3, 4, 12), mondays);
    EXPECT_EQ(week, (WeekSummary{monday, 3, 7200, 6, 60, -12.0}));
    EXPECT_EQ(week.clipsPerHour(), 3);
    EXPECT_EQ(week.deadAirPerHour(), 30);
    EXPECT_EQ(week.averageSetMinutes(), 40);

    // An empty week still has its start but gives no rates. A week of zero seconds also has no
    // rates, yet a single zero-length entry's own clip rate is 0.
    const auto empty = log.week(utcDate(2026, 5, 1), mondays);
    EXPECT_EQ(empty, (WeekSummary{utcDate(2026, 4, 27), 0, 0, 0, 0, std::nullopt}));
    EXPECT_FALSE(empty.clipsPerHour());
    EXPECT_FALSE(empty.deadAirPerHour());
    EXPECT_FALSE(empty.averageSetMinutes());

    // Takes of no length still count as takes but give no rates.
    const PracticeLog zero({entry("z.caf", monday, 0, 2, 1)});
    const auto zeroWeek = zero.week(monday, mondays);
    EXPECT_EQ(zeroWeek.takes, 1);
    EXPECT_FALSE(zeroWeek.clipsPerHour());
    EXPECT_EQ(zeroWeek.averageSetMinutes(), 0);
    EXPECT_EQ(PracticeEntry(entry("z.caf", monday, 0, 2)).clipsPerHour(), 0);
    EXPECT_EQ(PracticeEntry(entry("z.caf", monday, 1800, 3)).clipsPerHour(), 6);
}

// Weeks run from the calendar's first weekday in its time zone. Monday weeks put 31 December and 1
// January together, and Sunday weeks start on 3 January 2027. In Tokyo the Friday week begins at
// 15:00 UTC on 31 December, so the three later takes fall inside it and the week before is empty.
TEST(PracticeLog, WeeksAcrossTheYearEnd) {
    const PracticeLog log({
        entry("dec21.caf", utcDate(2026, 12, 21, 20), 3600, 4, 60, -12),
        entry("dec31.caf", utcDate(2026, 12, 31, 23, 30), 3600, 1, 0, -9),
        entry("jan01.caf", utcDate(2027, 1, 1, 0, 30), 1800, 0, 0),
        entry("jan04.caf", utcDate(2027, 1, 4, 10), 2700, 0, 0, -8),
    });
    const struct {
        const char* name;
        Calendar calendar;
        SystemTime now;
        SystemTime thisStart;
        std::int64_t thisTakes;
        SystemTime lastStart;
        std::int64_t lastTakes;
    } cases[] = {
        {"Monday weeks: the week of new year spans both years", mondays, utcDate(2027, 1, 2),
         utcDate(2026, 12, 28), 2, utcDate(2026, 12, 21), 1},
        {"Monday weeks: the first full week of the year against the one across the year end", mondays,
         utcDate(2027, 1, 6), utcDate(2027, 1, 4), 1, utcDate(2026, 12, 28), 2},
        {"Sunday weeks", Calendar(TimeZone::utc(), 1), utcDate(2027, 1, 3), utcDate(2027, 1, 3), 1,
         utcDate(2026, 12, 27), 2},
        {"Tokyo: 23:30 UTC on 31 December is already the new year's Friday",
         Calendar(*TimeZone::named("Asia/Tokyo"), 6), utcDate(2027, 1, 1, 12), utcDate(2026, 12, 31, 15), 3,
         utcDate(2026, 12, 24, 15), 0},
    };
    for (const auto& c : cases) {
        const auto comparison = log.weekly(c.now, c.calendar);
        EXPECT_EQ(comparison.thisWeek.start, c.thisStart) << c.name;
        EXPECT_EQ(comparison.thisWeek.takes, c.thisTakes) << c.name;
        EXPECT_EQ(comparison.lastWeek.start, c.lastStart) << c.name;
        EXPECT_EQ(comparison.lastWeek.takes, c.lastTakes) << c.name;
    }
}

// Each Change holds last week's value, this week's value, the direction and a better flag. Last
// week had 2 clips and 10 s of dead air per hour and 20-minute sets. Reaching the tolerance
// exactly counts as a change, e.g. clips 2 → 2.5 and loudness -14 → -13.5. Inside it counts as
// same, e.g. dead air 10 → 10.9. The better flag is set only when clips or dead air change: true
// when they fall, false when they rise. A week with no takes leaves every rate and loudness
// absent.
TEST(WeeklyComparison, ChangesAndJudgements) {
    const auto week = [](std::int64_t takes, double seconds, std::int64_t clips, double deadAir,
                         std::optional<double> loudness) {
        return WeekSummary{SystemTime{}, takes, seconds, clips, deadAir, loudness};
    };
    using Change = WeeklyComparison::Change;
    // Last week: 2 clips in an hour.
    const auto last = week(3, 3600, 2, 10, -14);
    const struct {
        const char* name;
        WeekSummary thisWeek;
        Change takes;
        std::optional<Change> clips;
        std::optional<Change> deadAir;
        std::optional<Change> minutes;
        std::optional<Change> loudness;
    } cases[] = {
        {"exactly the tolerance is a change",
         week(4, 7200, 5, 20, -13.5),
         {3, 4, Direction::up, std::nullopt},
         Change{2, 2.5, Direction::up, false},
         Change{10, 10, Direction::same, std::nullopt},
         Change{20, 30, Direction::up, std::nullopt},
         Change{-14, -13.5, Direction::up, std::nullopt}},
        {"within the tolerance is the same",
         week(3, 3600, 2, 10.9, -14.4),
         {3, 3, Direction::same, std::nullopt},
         Change{2, 2, Direction::same, std::nullopt},
         Change{10, 10.9, Direction::same, std::nullopt},
         Change{20, 20, Direction::same, std::nullopt},
         Change{-14, -14.4, Direction::same, std::nullopt}},
        {"fewer clips and less dead air are better",
         week(1, 3600, 1, 9, std::nullopt),
         {3, 1, Direction::down, std::nullopt},
         Change{2, 1, Direction::down, true},
         Change{10, 9, Direction::down, true},
         Change{20, 60, Direction::up, std::nullopt},
         std::nullopt},
        {"no takes this week",
         week(0, 0, 0, 0, std::nullopt),
         {3, 0, Direction::down, std::nullopt},
         std::nullopt,
         std::nullopt,
         std::nullopt,
         std::nullopt},
    };
    for (const auto& c : cases) {
        const WeeklyComparison comparison{c.thisWeek, last};
        EXPECT_EQ(comparison.takes(), c.takes) << c.name;
        EXPECT_EQ(comparison.clipsPerHour(), c.clips) << c.name;
        EXPECT_EQ(comparison.deadAirPerHour(), c.deadAir) << c.name;
        EXPECT_EQ(comparison.averageSetMinutes(), c.minutes) << c.name;
        EXPECT_EQ(comparison.loudnessLUFS(), c.loudness) << c.name;
    }
    // The same 2.0 → 2.4 that stays within the tolerance, as rates of real weeks.
    const WeeklyComparison small{week(1, 3600 * 5, 12, 0, std::nullopt), week(1, 3600, 2, 0, std::nullopt)};
    EXPECT_EQ(small.clipsPerHour(), (Change{2, 2.4, Direction::same, std::nullopt}));
    EXPECT_DOUBLE_EQ(small.clipsPerHour()->delta(), 0.4);

    // Direction names round-trip through toString; parsing is case-sensitive and rejects empty
    // text.
    for (const auto d : {Direction::up, Direction::down, Direction::same})
        EXPECT_EQ(changeDirectionFromString(toString(d)), d);
    EXPECT_FALSE(changeDirectionFromString("Up"));
    EXPECT_FALSE(changeDirectionFromString(""));
}

// The log lives in `.tolvane-practice.json` in the folder, and loading with no file gives an empty
// log. save returns no path when it set nothing aside. The file lists entries in date order with
// sorted keys and leaves out a missing loudness or star. Times are written as decimal Unix
// seconds, and the file reads back equal to the log.
TEST(PracticeLog, StoredFile) {
    const auto folder = test::freshFolder();
    EXPECT_EQ(PracticeLog::url(folder), folder / ".tolvane-practice.json");
    EXPECT_TRUE(PracticeLog::load(folder).entries().empty()) << "no file yet";

    const PracticeLog log({
        entry("mix-2026-03-04_09-05-59.caf", SystemTime(std::chrono::milliseconds(1772615159250)), 3600, 2,
              4.5, -14, 4),
        entry("Ünter.wav", SystemTime(std::chrono::seconds(1772000000)), 61.5, 0, 0),
    });
    EXPECT_FALSE(log.save(folder));
    EXPECT_EQ(FileIO::readAll(PracticeLog::url(folder)), R"({
  "entries": [
    {
      "clips": 0,
      "deadAirSeconds": 0.0,
      "recorded": 1772000000.0,
      "seconds": 61.5,
      "take": "Ünter.wav"
    },
    {
      "clips": 2,
      "deadAirSeconds": 4.5,
      "loudnessLUFS": -14.0,
      "recorded": 1772615159.25,
      "seconds": 3600.0,
      "star": 4,
      "take": "mix-2026-03-04_09-05-59.caf"
    }
  ]
})");
    EXPECT_EQ(PracticeLog::load(folder), log);

    // Older or hand-made files: keys in any order, without the optional ones, with keys of others.
    FileIO::writeAtomically(PracticeLog::url(folder),
                            R"({"entries":[{"take":"b.caf","recorded":20.5,"seconds":10,"clips":1,)"
                            R"("deadAirSeconds":2,"mood":"good"},{"take":"a.caf","recorded":10,"seconds":5,)"
                            R"("clips":0,"deadAirSeconds":0,"star":3}],"version":7})");
    const auto loaded = PracticeLog::load(folder);
    EXPECT_EQ(takes(loaded), (std::vector<std::string>{"a.caf", "b.caf"}));
    EXPECT_FALSE(loaded.entries()[1].loudnessLUFS);
    EXPECT_FALSE(loaded.entries()[1].star);
    EXPECT_EQ(loaded.entries()[0].star, 3);
    EXPECT_EQ(loaded.entries()[1].recorded, SystemTime(std::chrono::milliseconds(20500)));
}

// Each damaged file loads as an empty log: not JSON, empty text, no entries array, a missing clips
// key, a text date, fractional clips, an out-of-range date, or cut-off text. The next save renames
// the file to `.unreadable`, returns that path, and writes the new log.
TEST(PracticeLog, UnreadableLogsAreKeptAside) {
    const auto good =
        R"({"entries":[{"take":"a.caf","recorded":10,"seconds":5,"clips":0,"deadAirSeconds":0}]})";
    const std::string damaged[] = {
        "not json",
        "",
        "{}",
        R"({"entries":{}})",
        R"({"entries":[{"take":"a.caf","recorded":10,"seconds":5,"deadAirSeconds":0}]})",
        R"({"entries":[{"take":"a.caf","recorded":"2026-03-04","seconds":5,"clips":0,"deadAirSeconds":0}]})",
        R"({"entries":[{"take":"a.caf","recorded":10,"seconds":5,"clips":1.5,"deadAirSeconds":0}]})",
        R"({"entries":[{"take":"a.caf","recorded":1e300,"seconds":5,"clips":1,"deadAirSeconds":0}]})",
        std::string(good).substr(0, 40),
    };
    const PracticeLog fresh({entry("new.caf", utcDate(2026, 3, 1))});
    for (const auto& contents : damaged) {
        const auto folder = test::freshFolder();
        FileIO::writeAtomically(PracticeLog::url(folder), contents);
        EXPECT_TRUE(PracticeLog::load(folder).entries().empty()) << contents;

        const auto aside = fresh.save(folder);
        ASSERT_TRUE(aside) << contents;
        EXPECT_EQ(*aside, folder / ".tolvane-practice.json.unreadable");
        EXPECT_EQ(FileIO::readAll(*aside), contents) << "the damaged log is kept whole";
        EXPECT_EQ(PracticeLog::load(folder), fresh);
    }

    // A second damaged log never replaces the first one kept aside.
    const auto folder = test::freshFolder();
    FileIO::writeAtomically(PracticeLog::url(folder), "first damage");
    fresh.save(folder);
    FileIO::writeAtomically(PracticeLog::url(folder), "second damage");
    EXPECT_EQ(fresh.save(folder), folder / ".tolvane-practice.json.unreadable-2");
    EXPECT_EQ(FileIO::readAll(folder / ".tolvane-practice.json.unreadable"), "first damage");

    // A log that reads well is simply replaced; so is one written by an earlier save.
    FileIO::writeAtomically(PracticeLog::url(folder), good);
    EXPECT_FALSE(fresh.save(folder));
    EXPECT_FALSE(fresh.save(folder));

    // What is no log of ours (a pipe, a device, deep nesting) is neither waited on nor replaced.
    for (const auto& planted : test::damagedFiles()) {
        const auto other = test::freshFolder();
        planted.plant(PracticeLog::url(other));
        EXPECT_TRUE(PracticeLog::load(other).entries().empty()) << planted.what;
        EXPECT_EQ(fresh.save(other), other / ".tolvane-practice.json.unreadable") << planted.what;
        EXPECT_EQ(PracticeLog::load(other), fresh) << planted.what;
    }
}

// Weekly clip totals stop at the int64 limits instead of wrapping: max plus 1 stays max, min plus
// -1 stays min, and max plus min is -1.
TEST(PracticeLog, WeeklyClipTotalsStopAtTheLargestCount) {
    constexpr auto most = std::numeric_limits<std::int64_t>::max();
    constexpr auto least = std::numeric_limits<std::int64_t>::min();
    const struct {
        std::vector<std::int64_t> clips;
        std::int64_t total;
    } cases[] = {
        {{most, 1}, most},
        {{1, most, most}, most},
        {{least, -1}, least},
        {{most, least}, -1},
    };
    const auto monday = utcDate(2026, 3, 2);
    for (const auto& c : cases) {
        std::vector<PracticeEntry> entries;
        for (const auto clips : c.clips)
            entries.push_back(entry("take" + std::to_string(entries.size()) + ".caf", monday, 3600, clips));
        EXPECT_EQ(PracticeLog(entries).week(monday, mondays).clips, c.total) << c.clips.front();
    }

    // As a log written by hand would hold them.
    const auto folder = test::freshFolder();
    // Two entries at the int64 maximum, read from JSON, also sum to that maximum.
    FileIO::writeAtomically(PracticeLog::url(folder), R"({"entries": [
        {"take": "a.caf", "recorded": 1772409600, "seconds": 5, "clips": 9223372036854775807, "deadAirSeconds": 0},
        {"take": "b.caf", "recorded": 1772409601, "seconds": 5, "clips": 9223372036854775807, "deadAirSeconds": 0}]})");
    EXPECT_EQ(PracticeLog::load(folder).weekly(monday, mondays).thisWeek.clips, most);
}

// A save that fails leaves the stored file as it was. NaN seconds throw JsonError and the file
// keeps its old text. A missing folder throws system_error and the folder is not created.
TEST(PracticeLog, FailedSavesLeaveTheFile) {
    const auto folder = test::freshFolder();
    const PracticeLog first({entry("a.caf", utcDate(2026, 3, 1))});
    first.save(folder);
    const auto stored = FileIO::readAll(PracticeLog::url(folder));

    const PracticeLog broken({entry("b.caf", utcDate(2026, 3, 1), std::nan(""))});
    EXPECT_THROW(broken.save(folder), JsonError);
    EXPECT_EQ(FileIO::readAll(PracticeLog::url(folder)), stored);

    EXPECT_THROW(first.save(folder / "missing"), std::system_error);
    EXPECT_FALSE(std::filesystem::exists(folder / "missing"));
}

// The entry takes its name from the file name in the URL and its seconds from the analysis
// (3600.5). Clips count clip moments, so three runs in two moments give 2. Dead air sums the
// silences, 2.5 + 4.25 = 6.75. Loudness is copied across, and a missing loudness stays missing.
TEST(PracticeEntry, FromATakeAndItsAnalysis) {
    Take take;
    take.url = "/music/Tolvane/mix-2026-03-04_09-05-59.caf";
    take.created = utcDate(2026, 3, 4, 9, 5, 59);
    take.seconds = 3599; // the header's length; the analysis's counts
    TakeAnalysis analysis;
    analysis.seconds = 3600.5;
    analysis.clips = {{1, 0.1}, {1.5, 0.1}, {500, 0.2}}; // three runs in two moments
    analysis.silences = {{10, 2.5}, {900, 4.25}};
    analysis.loudness = -11.5;
    const auto moment = [](TakeAnalysis::Moment::Kind kind, double start) {
        TakeAnalysis::Moment m;
        m.kind = kind;
        m.start = start;
        return m;
    };
    using Kind = TakeAnalysis::Moment::Kind;
    analysis.moments = {moment(Kind::clip, 1), moment(Kind::silence, 10), moment(Kind::clip, 500)};
    EXPECT_EQ(PracticeEntry(take, analysis), (PracticeEntry("mix-2026-03-04_09-05-59.caf", take.created,
                                                            3600.5, 2, 6.75, -11.5, std::nullopt)));
    analysis.loudness.reset();
    EXPECT_FALSE(PracticeEntry(take, analysis).loudnessLUFS);
}
