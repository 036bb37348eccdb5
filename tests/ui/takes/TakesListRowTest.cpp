/*
 * Checks the takes list's pure drawing and row data without building widgets.
 * TakesListDrawing::empty lays the empty-list advice out for a width, and emptyHeight must cover
 * its lines. TakesListRow::of turns one take plus the model's playback, recording and export state
 * into the row's texts and key flags. Every case reads a fresh row, so a change to the model shows
 * up only in rows built after it.
 */
#include "ui/takes/TakesListRow.h"

#include "ui/takes/TakesRig.h"
#include "ui/takes/TextMeasure.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <variant>

namespace tolvane {
namespace {

using test::arrangedTake;
using test::ModelRig;
using test::utc;

TEST(TakesListDrawing, TheEmptyAdviceBreaksIntoItsSentencesRatherThanRunOutOfANarrowColumn) {
    for (const double width : {600.0, 240.0}) {
        const auto picture = TakesListDrawing::empty(width);
        double bottom = 0;
        for (const auto& item : picture.list.items) {
            const auto& text = std::get<DrawList::Text>(item);
            EXPECT_LE(TextMeasure::width(text.text, text.font), width) << text.text.toStdString();
            // bottom tracks the lowest extent of any line, which emptyHeight must then hold.
            bottom = std::max(bottom, text.at.y() + 9);
        }
        EXPECT_EQ(picture.list.items.size(), width > 400 ? 1u : 2u) << width;
        EXPECT_LE(bottom, TakesListDrawing::emptyHeight(width)) << "the list is tall enough for its lines";
    }
}

TEST(TakesListRow, RowTextsFromTheTake) {
    ModelRig rig;
    const auto model = rig.make();
    const struct {
        Take take;
        const char* title;
        const char* detail;
        const char* duration;
    } cases[] = {
        {arrangedTake(rig, "/m/a.caf", "2026-03-05T21:41:09Z", 3725.9), "Mar 5, 9:41\u202fPM",
         "562 MB, 48000 Hz", "1:02:05"},
        {[&] {
             auto take = arrangedTake(rig, "/m/b.wav", "2026-12-31T23:59:59Z", 59.99);
             take.bytes = 1234567;
             take.sampleRate = 44100;
             return take;
         }(),
         "Dec 31, 11:59\u202fPM", "1.2 MB, 44100 Hz", "0:00:59"},
        {[&] {
             // Edge case: a distant-past date gives a dash title. Zero bytes reads "Zero KB". NaN
             // length and sample rate give 0:00:00 and a dash rather than "nan".
             auto take = arrangedTake(rig, "/m/c.caf");
             take.created = Take::distantPast;
             take.bytes = 0;
             take.seconds = std::numeric_limits<double>::quiet_NaN();
             take.sampleRate = std::numeric_limits<double>::quiet_NaN();
             return take;
         }(),
         "—", "Zero KB, —", "0:00:00"},
    };
    for (const auto& c : cases) {
        const auto row = TakesListRow::of(*model, c.take, utc());
        EXPECT_EQ(row.title.toStdString(), c.title);
        EXPECT_EQ(row.detail.toStdString(), c.detail);
        EXPECT_EQ(row.duration.toStdString(), c.duration);
    }
}

TEST(TakesListRow, KeysFollowPlaybackRecordingAndExports) {
    ModelRig rig;
    const auto model = rig.make();
    const Take onDeck = arrangedTake(rig, "/m/a.caf");
    const Take other = arrangedTake(rig, "/m/b.caf");
    model->play(onDeck);
    // Progress 0.5 marks the other take as exporting, which disables its Export key and sets
    // progress. The take on the deck has no progress.
    model->setExporting({{other.url, 0.5}});
    const auto playing = TakesListRow::of(*model, onDeck, utc());
    const auto exporting = TakesListRow::of(*model, other, utc());
    EXPECT_TRUE(playing.onDeck && playing.pauses && playing.exportEnabled && !playing.progress);
    EXPECT_TRUE(!exporting.onDeck && !exporting.pauses && !exporting.exportEnabled);
    EXPECT_EQ(exporting.progress, 0.5);

    // Once paused, the deck's key no longer offers pause, though the take stays on the deck.
    model->togglePause();
    EXPECT_FALSE(TakesListRow::of(*model, onDeck, utc()).pauses);
    RecorderState state;
    state.pid = 7;
    // With a recording in progress, every take's Play is disabled with the same reason.
    model->setRecorder(state);
    for (const Take& take : {onDeck, other}) {
        const auto row = TakesListRow::of(*model, take, utc());
        EXPECT_FALSE(row.playEnabled);
        EXPECT_EQ(row.playHelp.toStdString(), "Stop the take first");
    }
    EXPECT_TRUE(TakesListRow::of(*model, onDeck, utc()).exportEnabled) << "exports go on during a take";
}

} // namespace
} // namespace tolvane
