/*
 * Tests the deck clock's pure model and its rolling digits. The model splits a time into digits
 * and an optional tenths part, and also gives a digit size, a spoken label, state colours and a
 * refresh period. The rolling digits roll only the characters that changed, eased by a spring.
 * Every reading takes an explicit `now`, so the results never depend on the wall clock.
 */
#include "ui/deck/DeckClock.h"
#include "ui/style/Palette.h"

#include <gtest/gtest.h>

#include <chrono>

namespace tolvane {
namespace {

// A fixed instant far enough past the clock's zero that `ago(36000)` still lies after it.
const SystemTime now = SystemTime{} + std::chrono::hours(24 * 365 * 50);

SystemTime ago(double seconds) {
    // The fractional seconds are converted to the clock's own duration so that ages like 59.95 s
    // can be built.
    return now - std::chrono::duration_cast<SystemTime::duration>(std::chrono::duration<double>(seconds));
}

// Tenths are cut, not rounded: 59.95 s shows "00:59" and ".9". From 3600 s the tenths go, the
// hours appear and digits shrink to 84 of the size 100 passed in. A start in the future, or
// neither input, reads as zero. The spoken label is always H:MM:SS.
TEST(DeckClock, ShowsElapsedTimeOrThePositionWithTenthsUnderAnHour) {
    const struct {
        std::optional<SystemTime> since;
        std::optional<double> position;
        const char* digits;
        const char* tenths; // empty: none
        double digitSize;
        const char* spoken;
    } cases[] = {
        {std::nullopt, std::nullopt, "00:00", ".0", 100, "0:00:00"},
        {now + std::chrono::seconds(1), std::nullopt, "00:00", ".0", 100, "0:00:00"},
        {ago(59.95), std::nullopt, "00:59", ".9", 100, "0:00:59"},
        {ago(307), std::nullopt, "05:07", ".0", 100, "0:05:07"},
        {ago(3599.99), std::nullopt, "59:59", ".9", 100, "0:59:59"},
        {ago(3600), std::nullopt, "1:00:00", "", 84, "1:00:00"},
        {ago(3723), std::nullopt, "1:02:03", "", 84, "1:02:03"},
        {ago(36000), std::nullopt, "10:00:00", "", 84, "10:00:00"},
        {std::nullopt, 760.3, "12:40", ".3", 100, "0:12:40"},
    };
    for (const auto& c : cases) {
        const DeckClock clock = DeckClock::of(c.since, c.position, 100, false, now);
        EXPECT_EQ(clock.digits, QString::fromLatin1(c.digits));
        // A missing tenths part is compared as an empty string, matching the "" rows.
        EXPECT_EQ(clock.tenths.value_or(QString()), QString::fromLatin1(c.tenths)) << c.digits;
        EXPECT_DOUBLE_EQ(clock.digitSize, c.digitSize) << c.digits;
        EXPECT_EQ(clock.accessibilityLabel(), QString::fromLatin1(c.spoken));
    }
}

// The grey digits when idle say nothing is running. A recording shows red tenths and refreshes
// every 0.1 s, while idle refreshes every 60. Playback shows lime tenths.
TEST(DeckClock, ColoursSayWhetherATakeRecordsOrPlays) {
    const DeckClock idle = DeckClock::of(std::nullopt, std::nullopt, 40, false, now);
    EXPECT_EQ(idle.colour(), Palette::grey());
    EXPECT_EQ(idle.tenthsColour(), Palette::grey());
    EXPECT_EQ(DeckClock::refreshPeriod(std::nullopt), 60);
    const DeckClock recording = DeckClock::of(ago(5), std::nullopt, 40, false, now);
    EXPECT_EQ(recording.colour(), Palette::chalk());
    EXPECT_EQ(recording.tenthsColour(), Palette::red());
    EXPECT_EQ(DeckClock::refreshPeriod(ago(5)), 0.1);
    const DeckClock playing = DeckClock::of(std::nullopt, 760.3, 40, false, now);
    EXPECT_EQ(playing.colour(), Palette::chalk());
    EXPECT_EQ(playing.tenthsColour(), Palette::lime());
}

// "00:09" to "00:10" changes only cells 3 and 4 (0 to 1 and 9 to 0). Those two keep their old
// character and start at progress 0, while unchanged cells sit at 1. Rolling at 5.1 but not at
// 5.31 places the roll's end between 0.1 and 0.31 s after the change.
TEST(DeckClockRoll, OnlyChangedCellsRollAndTheSpringComesToRest) {
    DeckClockRoll roll;
    roll.show(QStringLiteral("00:09"), 0);
    EXPECT_FALSE(roll.rolling(0)) << "the first text shows at once";
    roll.show(QStringLiteral("00:10"), 5);
    const std::vector<bool> rolls{false, false, false, true, true};
    for (std::size_t i = 0; i < rolls.size(); ++i) {
        EXPECT_EQ(roll.cells()[i].before.has_value(), rolls[i]) << i;
        EXPECT_EQ(roll.progress(i, 5), rolls[i] ? 0 : 1) << i;
    }
    EXPECT_EQ(roll.cells()[3].before, QChar('0'));
    EXPECT_EQ(roll.cells()[4].before, QChar('9'));
    EXPECT_TRUE(roll.rolling(5.1));
    EXPECT_FALSE(roll.rolling(5.31));

    // The spring must rise at every step of its first 0.1 s, reach within 0.002 of 1 just before
    // `duration`, and be exactly 1 at `duration`.
    double previous = 0;
    for (double t = 0.01; t < 0.1; t += 0.01) {
        EXPECT_GT(DeckClockRoll::spring(t), previous) << t;
        previous = DeckClockRoll::spring(t);
    }
    EXPECT_NEAR(DeckClockRoll::spring(DeckClockRoll::duration - 1e-9), 1, 0.002);
    EXPECT_EQ(DeckClockRoll::spring(DeckClockRoll::duration), 1);
}

} // namespace
} // namespace tolvane
