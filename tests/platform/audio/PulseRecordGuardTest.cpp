// What a record stream may pass on, judged from what the sound server reports: the sequences
// PulseAudio and PipeWire were seen to send, replayed without a server.

#include "platform/audio/pulse/PulseRecordGuard.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tolvane {
namespace {

using State = PulseRecordGuard::State;
using Loss = PulseRecordGuard::Loss;

// One thing the sound server reports, or an audio buffer arriving. source and index are read only
// for ready, moved, sourceGone and inputGone, and flag only for suspended and found, so each
// helper below fills just the fields its kind uses.
struct Report {
    enum Kind { start, ready, moved, suspended, found, sourceGone, inputGone, ended, audio } kind;
    std::string source = {};
    std::uint32_t index = 0;
    bool flag = false;
};

// What matters is that the three indices differ, not their values: deck is the sink input a tap
// guard is built to follow, and the cases use deck + 1 as some other sink input.
constexpr std::uint32_t deck = 110;   // the tapped application's stream
constexpr std::uint32_t monitor = 43; // test_sink_1.monitor
constexpr std::uint32_t mixer = 72;   // test_usb_mixer, also the default source

// Reports with no payload are shared constants. The helpers below build the rest, with an empty
// source and a zero index wherever the kind ignores them.
const Report start{Report::start};
const Report audio{Report::audio};
const Report ended{Report::ended};
Report ready(std::string source, std::uint32_t index) {
    return {Report::ready, std::move(source), index};
}
Report moved(std::string source, std::uint32_t index) {
    return {Report::moved, std::move(source), index};
}
Report suspended(bool now) {
    return {Report::suspended, "", 0, now};
}
Report found(bool found) {
    return {Report::found, "", 0, found};
}
Report sourceGone(std::uint32_t index) {
    return {Report::sourceGone, "", index};
}
Report inputGone(std::uint32_t index) {
    return {Report::inputGone, "", index};
}

/**
    Tells the guard every report, and writes down "*" for each report after which the target is
    to be looked for, "+" for audio passed on and "-" for audio held back.
*/
std::string replay(PulseRecordGuard& guard, const std::vector<Report>& reports) {
    std::string trace;
    // Only start, connected and suspended return whether the target is to be looked for, and a
    // false adds nothing. So the trace holds one "*" for each true answer and nothing for reports
    // whose calls return nothing.
    const auto asked = [&](bool ask) { trace += ask ? "*" : ""; };
    for (const Report& report : reports) {
        switch (report.kind) {
        case Report::start:
            asked(guard.start());
            break;
        case Report::ready:
            asked(guard.connected(report.source, report.index));
            break;
        case Report::moved:
            guard.moved(report.source, report.index);
            break;
        case Report::suspended:
            asked(guard.suspended(report.flag));
            break;
        case Report::found:
            guard.checked(report.flag);
            break;
        case Report::sourceGone:
            guard.sourceRemoved(report.index);
            break;
        case Report::inputGone:
            guard.sinkInputRemoved(report.index);
            break;
        case Report::ended:
            guard.ended();
            break;
        case Report::audio:
            // Each audio report samples delivering() at that point, so the trace shows looks and
            // audio decisions in the order the reports came.
            trace += guard.delivering() ? "+" : "-";
            break;
        }
    }
    return trace;
}

// loss defaults to ended and is compared only when state is lost, so cases that end in recording
// or refused can leave it out.
struct Case {
    const char* what;
    bool tap;
    std::vector<Report> reports;
    std::string trace;
    State state;
    Loss loss = Loss::ended;
};

// A tap's stream that runs: looked for, connected, found again.
std::vector<Report> tapRunning(std::vector<Report> then) {
    // This prefix alone traces "**-": start and connected each ask for a look, and the audio
    // between connecting and the second found(true) is held back. Whatever then adds begins from a
    // tap that was confirmed after connecting.
    std::vector<Report> reports{start, found(true), ready("test_sink_1.monitor", monitor), audio,
                                found(true)};
    reports.insert(reports.end(), then.begin(), then.end());
    return reports;
}

// A device guard asks for no look on start or on connected, so audio after this prefix is passed
// on at once, as the first device case shows with its lone "+".
std::vector<Report> deviceRunning(std::vector<Report> then) {
    std::vector<Report> reports{start, ready("test_usb_mixer", mixer)};
    reports.insert(reports.end(), then.begin(), then.end());
    return reports;
}

TEST(PulseRecordGuard, PassesOnOnlyWhatItWasAskedToRecord) {
    // As an example, take the suspend case. The tap prefix gives "**-". The first suspend asks for
    // a look ("*") and audio is held ("-"). The second suspend adds no "*". After found(true)
    // audio passes ("+"), and after the resume it still passes ("+"). Together that is "**-*-++".
    const Case cases[] = {
        // Taps.
        {"runs once the application stream is found before and after connecting", true, tapRunning({audio}),
         "**-+", State::recording},
        {"PulseAudio ends the stream when the application quits", true, tapRunning({audio, ended, audio}),
         "**-+-", State::lost, Loss::ended},
        {"PipeWire carries on from the default source when the application quits", true,
         tapRunning({audio, inputGone(deck), moved("test_usb_mixer", mixer), audio}), "**-+-", State::lost,
         Loss::targetGone},
        {"PipeWire moves the stream without a word about the application", true,
         tapRunning({moved("test_usb_mixer", mixer), audio}), "**--", State::lost, Loss::elsewhere},
        {"the sink it listens to goes", true, tapRunning({sourceGone(monitor), audio}), "**--", State::lost,
         Loss::elsewhere},
        {"other streams and sources come and go", true,
         tapRunning({inputGone(deck + 1), sourceGone(mixer), moved("test_sink_1.monitor", monitor), audio}),
         "**-+", State::recording},
        {"a suspend holds the audio back until the application stream is found", true,
         tapRunning({suspended(true), audio, suspended(true), found(true), audio, suspended(false), audio}),
         "**-*-++", State::recording},
        {"a suspend after which the application stream is not found", true,
         tapRunning({suspended(true), found(false), audio}), "**-*-", State::lost, Loss::targetGone},
        {"the application quit between listing and opening",
         true,
         {start, found(false), audio},
         "*-",
         State::refused},
        {"the application quits while the stream connects",
         true,
         {start, found(true), inputGone(deck), ready("test_sink_1.monitor", monitor), audio},
         "*-",
         State::refused},
        {"the server connects it to the default source instead",
         true,
         {start, found(true), ready("test_usb_mixer", mixer), audio},
         "*-",
         State::refused},
        {"the application stream is gone once connected",
         true,
         {start, found(true), ready("test_sink_1.monitor", monitor), audio, found(false), audio},
         "**--",
         State::refused},
        {"PulseAudio refuses a stream on a sink input that is gone",
         true,
         {start, found(true), ended, audio},
         "*-",
         State::refused},
        // Devices.
        {"a device records at once", false, deviceRunning({audio}), "+", State::recording},
        {"PipeWire moves the stream to the default source when the device goes", false,
         deviceRunning({audio, sourceGone(mixer), moved("test_sink_1.monitor", monitor), audio}), "+-",
         State::lost, Loss::targetGone},
        {"PulseAudio ends the stream when the device goes", false, deviceRunning({audio, ended, audio}), "+-",
         State::lost, Loss::ended},
        {"another device goes", false, deviceRunning({sourceGone(monitor), audio}), "+", State::recording},
        {"a suspended device is looked for by its source", false,
         deviceRunning({suspended(true), audio, found(true), audio}), "*-+", State::recording},
        {"the server connects it to another source",
         false,
         {start, ready("test_source", 2), audio},
         "-",
         State::refused},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A tap guard expects the monitor source and follows sink input deck. A device guard
        // expects the mixer source and follows no sink input.
        PulseRecordGuard guard(c.tap ? "test_sink_1.monitor" : "test_usb_mixer",
                               c.tap ? std::optional{deck} : std::nullopt);
        EXPECT_EQ(replay(guard, c.reports), c.trace);
        EXPECT_EQ(guard.state(), c.state);
        if (c.state == State::lost) {
            EXPECT_EQ(guard.loss(), c.loss);
        }
    }
}

} // namespace
} // namespace tolvane
