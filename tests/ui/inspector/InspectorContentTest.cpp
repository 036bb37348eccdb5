// What the inspector's deck face says: the running take's statistics, the channel pairs on offer
// and the source rows.

#include "ui/inspector/InspectorContent.h"

#include "fixtures/model/SourceRecords.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace tolvane {
namespace {

using InspectorContent::StatsRow;

// Collects only each row's value, in the order statsRows gives them.
QStringList values(const CaptureStats& stats) {
    QStringList shown;
    for (const StatsRow& row : InspectorContent::statsRows(stats))
        shown << row.value;
    return shown;
}

TEST(InspectorStats, LabelsTheFiveRowsInOrder) {
    QStringList labels;
    // Default statistics still yield all five rows, so the labels do not depend on a take.
    for (const StatsRow& row : InspectorContent::statsRows({}))
        labels << row.label;
    EXPECT_EQ(labels, QStringList({"Audio", "Lost on the way in", "Failed disk writes", "Clock drift",
                                   "Highest peak"}));
}

TEST(InspectorStats, WriteEachTableOfStatistics) {
    struct Case {
        const char* name;
        CaptureStats stats;
        QStringList values;
    };
    // 96000 frames at 48000 Hz is two seconds. Audio running 0.036 s long over a 3600 s host span
    // is a drift of +0.0010%, and a peak of 1.0 is 0.0 dB.
    CaptureStats twoSeconds;
    twoSeconds.sampleRate = 48000;
    twoSeconds.frames = 96000;
    twoSeconds.peak = 1.0f;
    twoSeconds.writeErrors = 3;
    twoSeconds.audioSpan = 3600.036;
    twoSeconds.hostSpan = 3600;

    CaptureStats gaps;
    // 44100 × 3725 frames is 3725 s, shown as 1:02:05. 99.99 s of audio over 100 s of host time is
    // -0.0100%, and a peak of 0.5 is about -6.02 dB, shown as -6.0.
    gaps.sampleRate = 44100;
    gaps.frames = 44100 * 3725;
    gaps.discontinuities = 2;
    gaps.lostFrames = 480;
    gaps.peak = 0.5f;
    gaps.audioSpan = 99.99;
    gaps.hostSpan = 100;

    CaptureStats lostWithoutGaps;
    lostWithoutGaps.lostFrames = 1024; // a counter may move without a gap being counted

    // A zero rate reads as 0:00:00, a zero host span as +0.0000%, and a zero peak as the -120.0 dB
    // floor.
    CaptureStats empty; // no rate, no host span, no peak

    const Case cases[] = {
        {"two seconds", twoSeconds, {"0:00:02", "nothing", "3", "+0.0010%", "0.0 dB"}},
        {"gaps", gaps, {"1:02:05", "480 frames in 2 gaps", "0", "-0.0100%", "-6.0 dB"}},
        {"lost without gaps", lostWithoutGaps, {"0:00:00", "nothing", "0", "+0.0000%", "-120.0 dB"}},
        {"empty", empty, {"0:00:00", "nothing", "0", "+0.0000%", "-120.0 dB"}},
    };
    for (const auto& each : cases)
        EXPECT_EQ(values(each.stats), each.values) << each.name;
}

// A pair starting at an odd channel is offered when both of its channels fit within the count.
// Five channels give pairs at 1 and 3, since a pair at 5 would need a sixth channel; below three
// channels nothing is offered.
TEST(InspectorChannels, OfferOddFirstChannelsFromThreeChannelsOn) {
    auto labels = [](std::int64_t count) {
        QStringList shown;
        for (const auto& option : InspectorContent::channelOptions(count))
            shown << QString::number(option.first) + ":" + option.label;
        return shown;
    };
    EXPECT_TRUE(labels(0).isEmpty());
    EXPECT_TRUE(labels(2).isEmpty());
    EXPECT_EQ(labels(3), QStringList({"1:1 and 2"}));
    EXPECT_EQ(labels(5), QStringList({"1:1 and 2", "3:3 and 4"}));
    EXPECT_EQ(labels(6), QStringList({"1:1 and 2", "3:3 and 4", "5:5 and 6"}));
    EXPECT_EQ(labels(8), QStringList({"1:1 and 2", "3:3 and 4", "5:5 and 6", "7:7 and 8"}));
}

TEST(InspectorSources, MarkOnlyTheChosenSourceAndJoinTheReasons) {
    auto mixer = test::detected(SourceRef::device("usb-1"), "DJM-450");
    mixer.reasons = {"USB", "signal"};
    // The same id with another kind is a different source, so rows are matched on both.
    const auto app = test::detected(SourceRef::app("usb-1"), "Mixxx"); // same id, other kind

    const auto none = InspectorContent::sourceRows({mixer, app}, std::nullopt);
    EXPECT_FALSE(none[0].selected);
    EXPECT_FALSE(none[1].selected);
    EXPECT_EQ(none[0].name, "DJM-450");
    EXPECT_EQ(none[0].reasons, "USB, signal");
    EXPECT_EQ(none[1].reasons, "");

    // Only the row equal to the chosen SourceRef is marked, with a check mark before its name; a
    // row without reasons joins to an empty string.
    const auto chosen = InspectorContent::sourceRows({mixer, app}, SourceRef::app("usb-1"));
    EXPECT_FALSE(chosen[0].selected);
    EXPECT_TRUE(chosen[1].selected);
    EXPECT_EQ(chosen[1].name, QString::fromUtf8("\u2713 Mixxx"));
    EXPECT_EQ(InspectorContent::detectTitle(true), QString::fromUtf8("Listening\u2026"));
    EXPECT_EQ(InspectorContent::detectTitle(false), "Detect Again");
}

} // namespace
} // namespace tolvane
