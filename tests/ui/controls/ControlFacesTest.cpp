/*
 * Table tests for the pure functions that turn state into what a control shows: the start-stop
 * key's face per deck state, short clock text for a number of seconds, the playback bar's face,
 * and the play-last-take face. No widget is built.
 */
#include "ui/controls/PlaybackControls.h"
#include "ui/controls/ShortClockText.h"
#include "ui/controls/StartStopKeyFace.h"
#include "ui/style/Palette.h"

#include <gtest/gtest.h>

#include <limits>

namespace tolvane {
namespace {

// Only Playing, Recording and NoSource light the lamp fully; Listening, Ready and Starting dim it
// to 0.25 and offer Record with its shortcut.
TEST(StartStopKeyFace, FollowsTheDeckState) {
    const QString startStop = QString::fromUtf8("START \u00B7 STOP");
    const QString record = QStringLiteral("Record (Ctrl+Alt+Super+R)");
    const struct {
        DeckState state;
        StartStopKeyFace face;
    } cases[] = {
        {{DeckState::Playing{12, 60, true}},
         {startStop, Palette::lime(), 1, "Stop playback", "Stop playback"}},
        {{DeckState::Recording{}},
         {startStop, Palette::red(), 1, "Stop and save the take (Ctrl+Alt+Super+R)", "Stop recording"}},
        {{DeckState::NoSource{}}, {"SETUP", Palette::lime(), 1, "Set up your source", "Open setup"}},
        {{DeckState::Listening{}}, {startStop, Palette::red(), 0.25, record, "Record"}},
        {{DeckState::Ready{}}, {startStop, Palette::red(), 0.25, record, "Record"}},
        {{DeckState::Starting{}}, {startStop, Palette::red(), 0.25, record, "Record"}},
    };
    for (const auto& [state, face] : cases) {
        const StartStopKeyFace shown = StartStopKeyFace::of(state);
        // The variant's index names the failing row.
        EXPECT_EQ(shown.caption, face.caption) << state.value.index();
        EXPECT_EQ(shown.lamp, face.lamp) << state.value.index();
        EXPECT_EQ(shown.lampOpacity, face.lampOpacity) << state.value.index();
        EXPECT_EQ(shown.help, face.help) << state.value.index();
        EXPECT_EQ(shown.accessibleName, face.accessibleName) << state.value.index();
    }
}

// Seconds are cut, not rounded: 59.9 reads 0:59 and 3599.9 reads 59:59. Hours appear from 3600,
// and 754 is 12·60+34. Negative seconds and NaN read 0:00.
TEST(ShortClockText, ReadsMinutesAndSecondsBelowAnHour) {
    const struct {
        double seconds;
        const char* text;
    } cases[] = {
        {0, "0:00"},           {59.9, "0:59"},
        {754, "12:34"},        {3599, "59:59"},
        {3599.9, "59:59"},     {3600, "1:00:00"},
        {37230.5, "10:20:30"}, {-5, "0:00"},
        {-0.5, "0:00"},        {std::numeric_limits<double>::quiet_NaN(), "0:00"},
    };
    for (const auto& [seconds, text] : cases)
        EXPECT_EQ(shortClockText(seconds), text) << seconds;
}

TEST(PlaybackBarFace, ShowsPlayWhilePausedAndNoFractionWithoutALength) {
    // 30 of 120 seconds gives fraction 0.25, and the text joins both clocks with " / ".
    const PlaybackBarFace paused = PlaybackBarFace::of(true, 30, 120);
    EXPECT_EQ(paused.playLabel, "Play");
    EXPECT_EQ(paused.playSymbol, Symbol::playFill);
    EXPECT_DOUBLE_EQ(paused.fraction, 0.25);
    EXPECT_EQ(paused.positionText, "0:30 / 2:00");

    const PlaybackBarFace playing = PlaybackBarFace::of(false, 3725, 4000);
    EXPECT_EQ(playing.playLabel, "Pause");
    EXPECT_EQ(playing.playSymbol, Symbol::pauseFill);
    // 3725 s is 1 h 2 min 5 s and 4000 s is 1 h 6 min 40 s, so both sides take the hour form.
    EXPECT_EQ(playing.positionText, "1:02:05 / 1:06:40");

    // A zero length gives fraction 0 instead of dividing by zero.
    EXPECT_EQ(PlaybackBarFace::of(false, 5, 0).fraction, 0);
}

// Conditions are tried in order: no take wins even while recording and starting, then recording
// wins over starting; only with a take and neither of the others is the first value true.
TEST(PlayLastTakeFace, TheFirstMatchingConditionDecides) {
    const QString play = QStringLiteral("Play the last take on the deck");
    const struct {
        bool hasTake, recording, starting;
        PlayLastTakeFace face;
    } cases[] = {
        {false, true, true, {false, 0.3, "No take yet"}},
        {true, true, true, {false, 0.3, "Stop the take first"}},
        {true, false, true, {false, 1, play}},
        {true, false, false, {true, 1, play}},
    };
    for (const auto& [hasTake, recording, starting, face] : cases)
        EXPECT_EQ(PlayLastTakeFace::of(hasTake, recording, starting), face)
            << hasTake << recording << starting;
}

} // namespace
} // namespace tolvane
