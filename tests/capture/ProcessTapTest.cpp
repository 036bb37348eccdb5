/*
 * Tests ProcessTap and SourceCapture against the simulated audio system: how the tap scope and the
 * app's outputs decide between a stereo mixdown and a device stream, what the tap and its
 * aggregate device look like, and how sources are resolved from a device UID, a pid or an app
 * identifier. Failure tests compare the text that captureFailureOf reports. Teardown tests read
 * the simulator's journal of calls to check the order: the capture stops, then the aggregate is
 * destroyed, then the tap. ManualExecutor runs queued work only when drained, so tests that rely
 * on notifications drain it explicitly.
 */
#include "capture/ProcessTap.h"
#include "capture/SourceCapture.h"

#include "capture/CaptureError.h"
#include "platform/audio/AudioStatusText.h"
#include "platform/audio/sim/SimAudioBuffers.h"
#include "platform/audio/sim/SimAudioSystem.h"
#include "support/ManualExecutor.h"

#include "fixtures/CaptureFailure.h"

#include <gtest/gtest.h>

#include <functional>

using namespace tolvane;

namespace {

// Returns the journal from the first entry that starts with first; rfind at position 0 is a prefix
// test. If no entry matches, the result is empty.
std::vector<std::string> journalFrom(const std::vector<std::string>& journal, const std::string& first) {
    const auto at = std::find_if(journal.begin(), journal.end(),
                                 [&](const std::string& entry) { return entry.rfind(first, 0) == 0; });
    return {at, journal.end()};
}

// sim is declared before scope, so the scope that installs it as the audio system is built after
// it and torn down before it.
struct TapTest : testing::Test {
    /** An output device with one stream of `channels`. */
    AudioObjectID addOutput(const std::string& uid, std::uint32_t channels, double rate = 48000) {
        // The UID doubles as the device name; the device has no inputs and a single output stream.
        return sim.addDevice({uid, uid, AudioTransportType::usb, {}, {{channels}}, rate, true});
    }
    AudioObjectID addApp(std::int32_t pid, const std::string& bundleID, std::vector<AudioObjectID> outputs,
                         bool playing = true) {
        // Process names follow the pattern "App <pid>", which tap names and error messages quote
        // below.
        return sim.addProcess({pid, bundleID, "App " + std::to_string(pid), playing, std::move(outputs)});
    }

    SimAudioSystem sim;
    ScopedAudioSystem scope{sim};
    ManualExecutor executor;
};

} // namespace

// Under automatic, one stereo output gives a mixdown, while a wider output or several outputs keep
// the device stream. With no output at all, a stereo mixdown is used even when a device stream is
// requested.
TEST_F(TapTest, TheScopeAndTheOutputsChooseBetweenMixdownAndDeviceStream) {
    struct Case {
        const char* name;
        std::vector<std::uint32_t> outputs; // channels of each output device
        ProcessTap::Scope scope;
        bool keepsChannels;
        std::uint32_t channels;
    };
    using Scope = ProcessTap::Scope;
    const Case cases[] = {
        {"built-in stereo, automatic", {2}, Scope::automatic, false, 2},
        {"8-channel interface, automatic", {8}, Scope::automatic, true, 8},
        {"two stereo outputs, automatic", {2, 2}, Scope::automatic, true, 2},
        {"one stereo output, device stream", {2}, Scope::deviceStream, true, 2},
        {"8 channels, mixdown", {8}, Scope::mixdown, false, 2},
        {"no output, device stream", {}, Scope::deviceStream, false, 2},
        {"no output, automatic", {}, Scope::automatic, false, 2},
    };
    // Each case uses a new pid, so each has its own app, and its devices get UIDs no earlier case
    // used.
    std::int32_t pid = 100;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<AudioObjectID> outputs;
        for (const auto channels : c.outputs)
            outputs.push_back(
                addOutput("out-" + std::to_string(pid) + "-" + std::to_string(outputs.size()), channels));
        addApp(pid, "org.example.app", outputs);
        ProcessTap tap(pid++, c.scope);
        EXPECT_EQ(tap.keepsChannels(), c.keepsChannels);
        EXPECT_EQ(tap.channels(), c.channels);
        EXPECT_EQ(tap.sampleRate(), 48000);
        const auto description = sim.tapDescription(tap.tapID());
        ASSERT_TRUE(description);
        EXPECT_EQ(description->kind, c.keepsChannels ? ProcessTapDescription::Kind::deviceStream
                                                     : ProcessTapDescription::Kind::stereoMixdown);
        if (c.keepsChannels) {
            // A device-stream tap follows the app's first output device.
            EXPECT_EQ(description->deviceUID, sim.device(outputs.front()).uid);
        }
    }
}

// The tap is private and unmuted, covers only this one process, and is named after it. The
// aggregate's UID is the fixed prefix followed by the tap's uuid, and the aggregate lists that
// uuid as its only tap.
TEST_F(TapTest, MakesAPrivateUnmutedTapAndAnAggregateCarryingIt) {
    addApp(4242, "org.mixxx.Mixxx", {addOutput("speakers", 2)});
    ProcessTap tap(4242, ProcessTap::Scope::automatic);
    EXPECT_EQ(tap.process().name, "App 4242");

    const auto description = sim.tapDescription(tap.tapID());
    ASSERT_TRUE(description);
    EXPECT_EQ(description->name, "Tolvane: App 4242");
    EXPECT_TRUE(description->isPrivate);
    EXPECT_EQ(description->muteBehavior, ProcessTapDescription::MuteBehavior::unmuted);
    EXPECT_EQ(description->processes.size(), 1u);
    EXPECT_EQ(tap.aggregateUID(), std::string(ProcessTap::aggregateUIDPrefix) + description->uuid);

    const auto aggregate = sim.aggregateDescription(tap.aggregateID());
    ASSERT_TRUE(aggregate);
    EXPECT_EQ(
        *aggregate,
        (AggregateDeviceDescription{
            "Tolvane: App 4242", tap.aggregateUID(), true, false, true, {}, {{description->uuid, true}}}));
    EXPECT_EQ(sim.tapOfAggregate(tap.aggregateID()), tap.tapID());

    // A second tap on the same process gets its own uuid, and so an aggregate UID that differs
    // from the first.
    ProcessTap second(4242, ProcessTap::Scope::automatic);
    EXPECT_NE(second.aggregateUID(), tap.aggregateUID()) << "two taps never share a UID";
}

// Each case makes one step of building the tap fail and checks that the message names that step.
// Counting the journal shows that any tap made before the failure was destroyed. An entry
// "createProcessTap 0" is not counted as a created tap.
TEST_F(TapTest, EveryFailureSaysWhyAndLeavesNothingBehind) {
    addApp(7, "org.example.seven", {addOutput("speakers", 2)});
    struct Case {
        SimCall call;
        std::string error;
    };
    const std::string unspecified = audioStatusText(audioUnspecifiedError);
    const Case cases[] = {
        {SimCall::createProcessTap, "cannot tap App 7: " + unspecified},
        {SimCall::tapUID, "the tap on App 7 has no UID"},
        {SimCall::tapFormat, "the tap on App 7 reports no format: " + unspecified},
        {SimCall::createAggregateDevice, "cannot build the aggregate for App 7: " + unspecified},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(simCallName(c.call));
        sim.fail(c.call);
        // Clearing the journal limits the counts to this attempt, and clearing the failures
        // afterwards means the next case fails only at its own step.
        sim.clearJournal();
        EXPECT_EQ(test::captureFailureOf([] { ProcessTap(7, ProcessTap::Scope::automatic); }), c.error);
        sim.clearFailures();
        const auto journal = sim.journal();
        const auto created = std::count_if(journal.begin(), journal.end(), [](const std::string& e) {
            return e.rfind("createProcessTap ", 0) == 0 && e != "createProcessTap 0";
        });
        const auto destroyed = std::count_if(journal.begin(), journal.end(), [](const std::string& e) {
            return e.rfind("destroyProcessTap ", 0) == 0;
        });
        EXPECT_EQ(created, destroyed) << "a tap made on the way is destroyed again";
    }

    // A reported format with a zero sample rate or zero channels is refused like an unreadable
    // format, and the message ends in status 0. Resetting it to nullopt restores the default
    // format.
    sim.setTapFormat(AudioStreamFormat{0, 2, true});
    EXPECT_EQ(test::captureFailureOf([] { ProcessTap(7, ProcessTap::Scope::automatic); }),
              "the tap on App 7 reports no format: 0");
    sim.setTapFormat(AudioStreamFormat{48000, 0, true});
    EXPECT_EQ(test::captureFailureOf([] { ProcessTap(7, ProcessTap::Scope::automatic); }),
              "the tap on App 7 reports no format: 0");
    sim.setTapFormat(std::nullopt);

    EXPECT_EQ(test::captureFailureOf([] { ProcessTap(99, ProcessTap::Scope::automatic); }),
              "no audio process with pid 99");
    EXPECT_EQ(test::captureFailureOf([] { ProcessTap("org.example.none"); }),
              "no audio process with app ID org.example.none");
}

TEST_F(TapTest, CloseDestroysTheAggregateBeforeTheTapAndOnlyOnce) {
    addApp(7, "org.example.seven", {addOutput("speakers", 2)});
    // The identifier is matched regardless of letter case: "ORG.example.SEVEN" finds
    // "org.example.seven".
    auto tap = std::make_unique<ProcessTap>("ORG.example.SEVEN");
    const auto tapID = tap->tapID(), aggregateID = tap->aggregateID();
    sim.clearJournal();
    // The second close and the destructor add nothing, so the journal holds exactly one destroy of
    // each kind, aggregate first.
    tap->close();
    tap->close();
    tap.reset();
    EXPECT_EQ(sim.journal(),
              (std::vector<std::string>{"destroyAggregateDevice " + std::to_string(aggregateID),
                                        "destroyProcessTap " + std::to_string(tapID)}));
}

TEST_F(TapTest, ADeviceSourceOpensTheDeviceByItsUID) {
    // A device source takes its name from the device name, not the UID, has no tap, and records at
    // the device's own rate.
    sim.addDevice(
        {"usb-mixer", "DJM-250", AudioTransportType::usb, {{2, AudioTerminalType::line}}, {}, 44100, true});
    SourceCapture source(SourceRef::device("usb-mixer"), std::nullopt, std::nullopt, std::nullopt,
                         TakeFormat::caf, executor);
    EXPECT_EQ(source.name(), "DJM-250");
    EXPECT_EQ(source.tap(), nullptr);
    EXPECT_EQ(source.capture().sampleRate(), 44100);
    EXPECT_EQ(test::captureFailureOf([&] {
                  SourceCapture(SourceRef::device("gone"), std::nullopt, std::nullopt, std::nullopt,
                                TakeFormat::caf, executor);
              }),
              "device not connected: gone");
}

// An explicit pid is tried first and wins whatever the id says. If no process has that pid (999),
// the id is looked up as an app identifier, and then read as a pid. A leading "+" is accepted;
// trailing text, or a number outside int32 such as 99999999999, makes it "not running". An empty
// error means the source opened, and its capture then runs on the tap's aggregate.
TEST_F(TapTest, AnApplicationSourceIsFoundByPidThenIdentifierThenIdAsPid) {
    const auto speakers = addOutput("speakers", 2);
    addApp(300, "org.mixxx.Mixxx", {speakers});
    addApp(1234, "", {speakers});
    struct Case {
        std::string id;
        std::optional<std::int32_t> pid;
        std::string name; // empty: the error below
        std::string error;
    };
    const Case cases[] = {
        {"org.mixxx.Mixxx", std::nullopt, "App 300", ""},
        {"anything", 300, "App 300", ""},
        {"org.mixxx.Mixxx", 999, "App 300", ""},
        {"1234", std::nullopt, "App 1234", ""},
        {"+1234", std::nullopt, "App 1234", ""},
        {"1234x", std::nullopt, "", "1234x is not running"},
        {"99999999999", std::nullopt, "", "99999999999 is not running"},
        {"org.example.none", std::nullopt, "", "org.example.none is not running"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(test::captureFailureOf([&] {
                      SourceCapture source(SourceRef::app(c.id), c.pid, std::nullopt, std::nullopt,
                                           TakeFormat::caf, executor);
                      EXPECT_EQ(source.name(), c.name);
                      ASSERT_NE(source.tap(), nullptr);
                      EXPECT_EQ(source.capture().device().uid, source.tap()->aggregateUID());
                  }),
                  c.error);
    }
}

// In both paths the journal, starting from stopDevice, begins with stopDevice and destroyIOProc.
// destroyAggregateDevice is followed directly by destroyProcessTap, and the tap is destroyed
// exactly once.
TEST_F(TapTest, StoppingOrEndingASourceEndsTheCaptureBeforeTheAggregateGoes) {
    addApp(300, "org.mixxx.Mixxx", {addOutput("speakers", 2)});
    for (const bool stopFirst : {true, false}) {
        SCOPED_TRACE(stopFirst ? "stop()" : "ended without stop()");
        auto source = std::make_unique<SourceCapture>(SourceRef::app("org.mixxx.Mixxx"), std::nullopt,
                                                      std::nullopt, std::nullopt, TakeFormat::caf, executor);
        source->capture().start();
        sim.clearJournal();
        if (stopFirst)
            source->stop();
        source.reset();
        const auto journal = journalFrom(sim.journal(), "stopDevice");
        ASSERT_GE(journal.size(), 4u) << testing::PrintToString(sim.journal());
        EXPECT_EQ(journal[0].substr(0, 10), "stopDevice");
        EXPECT_EQ(journal[1].substr(0, 13), "destroyIOProc");
        const auto aggregate = std::find_if(journal.begin(), journal.end(), [](const std::string& e) {
            return e.rfind("destroyAggregateDevice", 0) == 0;
        });
        ASSERT_NE(aggregate, journal.end());
        ASSERT_NE(aggregate + 1, journal.end());
        EXPECT_EQ((aggregate + 1)->substr(0, 17), "destroyProcessTap");
        EXPECT_EQ(std::count_if(journal.begin(), journal.end(),
                                [](const std::string& e) { return e.rfind("destroyProcessTap", 0) == 0; }),
                  1);
    }
}

TEST_F(TapTest, ACaptureThatCannotOpenClosesTheTapItWasGiven) {
    addApp(300, "org.mixxx.Mixxx", {addOutput("speakers", 2)});
    EXPECT_EQ(test::captureFailureOf([&] {
                  // Channels 3 and 4 do not exist on the 2-channel aggregate. The failure message
                  // names the aggregate, and the last two journal entries show the tap already
                  // built was torn down, aggregate first.
                  SourceCapture(SourceRef::app("org.mixxx.Mixxx"), std::nullopt, std::vector{3, 4},
                                std::nullopt, TakeFormat::caf, executor);
              }),
              "Tolvane: App 300 has input channels 1 to 2, asked for [3, 4]");
    const auto journal = sim.journal();
    EXPECT_EQ(journal.back().substr(0, 17), "destroyProcessTap");
    EXPECT_EQ(journal[journal.size() - 2].substr(0, 22), "destroyAggregateDevice");
}

TEST_F(TapTest, AudioReachesACaptureThroughTheTapsAggregate) {
    addApp(300, "org.mixxx.Mixxx", {addOutput("speakers", 2)});
    SourceCapture source(SourceRef::app("org.mixxx.Mixxx"), std::nullopt, std::nullopt, std::nullopt,
                         TakeFormat::caf, executor);
    source.capture().start();
    // 480 frames, each set to 0.25 on both channels, are delivered to the aggregate; the stats
    // then count all 480 frames with a peak of 0.25.
    SimAudioBuffers buffers({2}, 480);
    for (std::size_t frame = 0; frame < 480; ++frame)
        buffers.setFrame(frame, 0.25f);
    AudioTimeStamp time;
    time.sampleTime = 0;
    time.sampleTimeValid = true;
    EXPECT_EQ(sim.deliver(source.tap()->aggregateID(), buffers.list(), time), 1u);
    const auto stats = source.stop();
    EXPECT_EQ(stats.frames, 480);
    EXPECT_FLOAT_EQ(stats.peak, 0.25f);
}

TEST_F(TapTest, AnApplicationThatQuitsReachesTheCaptureAsItsDeviceLost) {
    const auto app = addApp(300, "org.mixxx.Mixxx", {addOutput("speakers", 2)});
    SourceCapture source(SourceRef::app("org.mixxx.Mixxx"), std::nullopt, std::nullopt, std::nullopt,
                         TakeFormat::caf, executor);
    int lost = 0;
    source.capture().onDeviceLost = [&] { ++lost; };
    source.capture().start();
    // The first drain runs work queued by start. The process is then removed, and the second drain
    // delivers the loss, which must reach onDeviceLost exactly once and show up in the stats as
    // deviceLost.
    executor.drain();
    sim.removeProcess(app);
    executor.drain();
    EXPECT_EQ(lost, 1);
    EXPECT_TRUE(source.stop().deviceLost);
}
