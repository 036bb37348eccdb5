/*
 * Checks how AppModel reports error messages and preflight findings: which assignments notify
 * observers, which ones write trace text and in what form, and that nothing is composed for
 * tracing while it is off. The traced helper strips each line's time stamp so the text can be
 * compared exactly.
 */
#include "model/AppModel.h"

#include "fixtures/model/ModelRig.h"
#include "fixtures/model/SourceRecords.h"
#include "recorder/Preflight.h"

#include <gtest/gtest.h>

using namespace tolvane;
using namespace tolvane::test;

namespace {

using Field = AppModel::Field;

// Only the peak varies between calls; the source, rate and free space stay fixed. For example,
// 412,000,000,000 free bytes at 288,000 bytes a second is about 1,430,556 seconds, which the trace
// shows as 397 hours.
std::vector<PreflightFinding> findingsAtPeak(float peakDB) {
    return Preflight::run({.sourceName = "USB Audio Interface",
                           .sourcePresent = true,
                           .sampleRate = 48000,
                           .peakDB = peakDB,
                           .freeBytes = 412000000000,
                           .bytesPerSecond = 288000});
}

/** The text of each trace line after its time stamp. */
std::vector<std::string> traced(const FakeTraceSink& sink) {
    std::vector<std::string> messages;
    // A line with no space makes find return npos, and npos + 1 wraps to zero, so the whole line
    // is kept.
    for (const auto& line : sink.lines)
        messages.push_back(line.substr(line.find(' ') + 1));
    return messages;
}

} // namespace

TEST(AppModelMessages, ShowErrorNotifiesOnChangeAndTracesEveryText) {
    ModelRig rig;
    rig.traceOn();
    const auto model = rig.make();
    int notified = 0;
    const auto subscription = model->observe(Field::errorMessage, [&] { ++notified; });

    // Each step gives the message to set, then the notification count and trace lines expected
    // afterwards. Repeating a message traces it again without notifying. Clearing with nullopt
    // notifies but traces nothing. An empty string is a value distinct from nullopt, so it
    // notifies and traces an empty message.
    const struct {
        std::optional<std::string> message;
        int notified;
        std::vector<std::string> traced;
    } steps[] = {
        {"The take did not start.", 1, {"message: The take did not start.\n"}},
        {"The take did not start.",
         1,
         {"message: The take did not start.\n", "message: The take did not start.\n"}},
        {std::nullopt, 2, {"message: The take did not start.\n", "message: The take did not start.\n"}},
        {std::nullopt, 2, {"message: The take did not start.\n", "message: The take did not start.\n"}},
        {"", 3, {"message: The take did not start.\n", "message: The take did not start.\n", "message: \n"}},
    };
    for (std::size_t i = 0; i < std::size(steps); ++i) {
        model->showError(steps[i].message);
        EXPECT_EQ(model->errorMessage(), steps[i].message) << "step " << i;
        EXPECT_EQ(notified, steps[i].notified) << "step " << i;
        EXPECT_EQ(traced(*rig.traceSink), steps[i].traced) << "step " << i;
    }
}

TEST(AppModelMessages, NewerMessageReplacesTheOlderOne) {
    ModelRig rig;
    const auto model = rig.make();
    model->showError("first");
    model->showError("second");
    EXPECT_EQ(model->errorMessage(), "second");
    EXPECT_TRUE(rig.traceSink->lines.empty()) << "tracing is off";
}

TEST(AppModelMessages, ChangedFindingsAreTracedWithTheSourceAfterTheyAreStored) {
    ModelRig rig;
    rig.traceOn();
    const auto model = rig.make();
    model->setSources({detected(SourceRef::device("usb"), "USB Audio Interface")});
    model->setSelected(SourceRef::device("usb"));
    model->setSelectionIsManual(true);
    std::vector<std::size_t> storedWhenNotified;
    const auto subscription =
        model->observe(Field::findings, [&] { storedWhenNotified.push_back(model->findings().size()); });

    // The second identical set neither notifies nor traces. Switching to automatic selection
    // traces nothing by itself; the new mode shows only with the next changed findings. Each
    // notification already sees the new count stored: 4, then 4 for the hot peak, 0 when cleared,
    // and 1 for the no-source blocker.
    model->setFindings(findingsAtPeak(-8));
    model->setFindings(findingsAtPeak(-8));
    model->setSelectionIsManual(false);
    model->setFindings(findingsAtPeak(-2));
    model->setFindings({});
    model->setSelected(std::nullopt);
    model->setFindings(Preflight::noSource({}));

    EXPECT_EQ(storedWhenNotified, (std::vector<std::size_t>{4, 4, 0, 1}));
    EXPECT_EQ(
        traced(*rig.traceSink),
        (std::vector<std::string>{
            "source: USB Audio Interface (manual) | ok: USB Audio Interface connected; ok: Level good; ok: "
            "Sample rate 48,000 Hz; ok: 397 hours of recording free\n",
            "source: USB Audio Interface (automatic) | ok: USB Audio Interface connected; warning: Hot: peak "
            "-2 dB; ok: Sample rate 48,000 Hz; ok: 397 hours of recording free\n",
            "source: USB Audio Interface (automatic) | \n",
            "source: No source (automatic) | blocker: No cabled source or DJ app found\n",
        }));
}

TEST(AppModelMessages, NothingIsComposedWhileTracingIsOff) {
    ModelRig rig;
    const auto model = rig.make();
    model->setFindings(findingsAtPeak(-8));
    model->showError("message");
    int made = 0;
    // The closure is never called while tracing is off. setFindings, showError and this call each
    // ask the environment once, which gives three questions.
    model->trace([&] {
        ++made;
        return std::string("never");
    });
    EXPECT_EQ(made, 0);
    EXPECT_EQ(rig.environment->questions, 3) << "one look-up in the environment per trace";
    EXPECT_TRUE(rig.traceSink->lines.empty());
    EXPECT_TRUE(rig.traceSink->systemLogEntries.empty());
}
