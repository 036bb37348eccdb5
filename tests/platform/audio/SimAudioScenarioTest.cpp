/*
 * Tests a simulated audio system that a JSON scenario describes: how SimSignal computes samples,
 * which scenarios SimAudioScenario::parse accepts and what applyTo builds from them, and how a
 * SimAudioPlayer delivers audio and events, either when told to play up to a time or in real time.
 * Tally is the IO proc each test registers: it counts frames, callbacks and gaps in sample time,
 * and keeps the peak of the first two channels. eventually polls conditions that real-time
 * playback meets later. The death tests run in a fresh process, where the TOLVANE_SIM_AUDIO
 * environment variable picks the scenario file or ends the process with the reason it could not be
 * loaded.
 */
#include "platform/audio/sim/SimAudioScenario.h"
#include "fixtures/TestEnvironment.h"
#include "platform/audio/sim/SimAudioPlayer.h"
#include "platform/audio/sim/SimSignal.h"
#include "sources/AudioHardware.h"
#include "support/FileIO.h"
#include "support/ManualExecutor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>

using namespace tolvane;

namespace {

// What a capture would see of one device, written only by the delivering thread.
struct Tally {
    // Each field is an atomic so the test thread can read it while the delivering thread writes.
    // expected is touched only inside proc.
    std::atomic<std::int64_t> frames{0};
    std::atomic<std::int64_t> jumps{0};
    std::atomic<std::int64_t> callbacks{0};
    std::atomic<float> peaks[2] = {0.0f, 0.0f};
    // The sample time the next callback should start at. -1 means no callback has come yet, so the
    // first one never counts as a jump.
    double expected = -1;

    static void proc(void* context, const AudioBufferList& input, const AudioTimeStamp& time) {
        auto* self = static_cast<Tally*>(context);
        const auto& buffer = input.buffers[0];
        // The buffer holds interleaved floats, so frames = bytes / (channels × 4). For example,
        // 4096 bytes of stereo are 512 frames. Only the first buffer of the list is read.
        const auto frames = buffer.byteSize / (buffer.channels * sizeof(float));
        // Peaks are kept for at most two channels. Sample k of channel c sits at k × channels + c.
        for (std::uint32_t c = 0; c < std::min<std::uint32_t>(buffer.channels, 2); ++c)
            for (std::size_t k = 0; k < frames; ++k)
                if (std::fabs(buffer.data[k * buffer.channels + c]) > self->peaks[c])
                    self->peaks[c] = std::fabs(buffer.data[k * buffer.channels + c]);
        // A jump is any callback that does not start where the last one ended. For example, after
        // 10 frames at time 0, expected is 10. A callback at 10 is fine, while one at 110 (after
        // 100 skipped frames) counts one jump.
        if (self->expected >= 0 && time.sampleTime != self->expected)
            ++self->jumps;
        self->expected = time.sampleTime + double(frames);
        self->frames += std::int64_t(frames);
        ++self->callbacks;
    }
};

// Real audio runs in real time: wait for what it must bring, with a generous bound.
template <typename Condition>
bool eventually(Condition condition) {
    // Up to 1000 polls 10 ms apart, so roughly ten seconds. The condition is checked once more at
    // the end, so one met during the last sleep still counts.
    for (int i = 0; i < 1000 && !condition(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return condition();
}

// Each signal belongs to one input channel in order. The DDJ carries a 0.5 tone on channel 0 and
// clipping bursts peaking at 1.2 on channel 1. Mixxx carries a 0.3 tone and silence. The events
// are listed out of time order on purpose, and the failure makes createIOProc on the speakers
// return the given status.
const char* scenarioText = R"({
  "devices": [
    {"uid": "usb-ddj", "name": "DDJ-400", "transport": "usb", "sampleRate": 48000, "defaultInput": true,
     "inputs": [{"channels": 2, "terminal": "line"}], "outputs": [{"channels": 2}],
     "signals": [{"kind": "tone", "frequency": 1000, "level": 0.5},
                 {"kind": "clipping", "level": 0.25, "every": 0.05, "length": 0.01, "peak": 1.2}]},
    {"uid": "mic", "transport": "built-in", "inputs": [{"channels": 1, "terminal": "microphone"}]},
    {"uid": "speakers", "transport": "built-in", "outputs": [{"channels": 2}], "sampleRate": 44100}
  ],
  "processes": [
    {"pid": 4242, "bundleID": "org.mixxx.Mixxx", "name": "Mixxx", "playing": true, "outputs": ["speakers"],
     "signals": [{"kind": "tone", "level": 0.3}, {"kind": "silence"}]}
  ],
  "events": [
    {"at": 0.3, "device": "usb-ddj", "kind": "stall", "seconds": 0.1},
    {"at": 0.05, "device": "mic", "kind": "lost"}
  ],
  "failures": [{"call": "createIOProc", "device": "speakers", "status": 1852797029}]
})";

} // namespace

// At 48 kHz a 1 kHz cycle is 48 frames. Frame 12 is a quarter cycle, which is the crest. An hour
// in, 48000 × 3600 frames are whole cycles, so adding 36 gives three quarters of a cycle, which is
// the trough.
TEST(SimSignal, ToneSilenceAndClippingBursts) {
    const SimSignal tone{SimSignal::Kind::tone, 1000, 0.5f};
    EXPECT_FLOAT_EQ(tone.sample(12, 48000), 0.5f) << "a quarter cycle of 1 kHz at 48 kHz is at the crest";
    EXPECT_NEAR(tone.sample(48000 * 3600 + 36, 48000), -0.5f, 1e-5f)
        << "an hour in, the phase is still exact";
    EXPECT_EQ(SimSignal{}.sample(12, 48000), 0.0f);
    // Frames 1 and 36 fall inside the first burst, which gives the peak with the sign the tone has
    // there: positive in the first half cycle, negative in the second. Frame 24012 is a quarter
    // cycle past half a second, outside a burst, so it gives the tone's crest.
    const SimSignal clipping{SimSignal::Kind::clipping, 1000, 0.25f, 1.0, 0.05, 1.2f};
    EXPECT_EQ(clipping.sample(1, 48000), 1.2f);
    EXPECT_EQ(clipping.sample(36, 48000), -1.2f);
    EXPECT_FLOAT_EQ(clipping.sample(48000 / 2 + 12, 48000), 0.25f) << "between bursts, the tone";
}

TEST(SimSignal, MusicPeaksAtItsLevelOnEveryBeatAndSwellsAndFallsBetween) {
    SimSignal music;
    music.kind = SimSignal::Kind::music;
    music.level = 0.4f;
    music.tempo = 120;
    // At 120 beats a minute a beat is half a second, which is 24000 frames. A tick of 1600 frames
    // is how much a meter sees per refresh at 30 per second.
    const std::uint64_t beat = 24000, tick = 1600; // at 48 kHz: half a second, a meter's 1/30 s
    float quietestTick = 1, loudestTick = 0;
    // Over eight beats, the loudest tick of each beat must reach the level to within 0.2 dB
    // without passing it. Across all ticks, the loudest must be more than 3 dB above the quietest,
    // so the beat shows on a meter.
    for (std::uint64_t first = 0; first < 8 * beat; first += beat) {
        float loudest = 0;
        for (std::uint64_t at = first; at < first + beat; at += tick) {
            float peak = 0;
            for (std::uint64_t frame = at; frame < at + tick; ++frame)
                peak = std::max(peak, std::fabs(music.sample(frame, 48000)));
            loudest = std::max(loudest, peak);
            quietestTick = std::min(quietestTick, peak);
            loudestTick = std::max(loudestTick, peak);
        }
        EXPECT_LE(loudest, 0.4f) << "beat " << first / beat;
        EXPECT_GE(20 * std::log10(loudest / 0.4f), -0.2f) << "beat " << first / beat;
    }
    EXPECT_GT(20 * std::log10(loudestTick / quietestTick), 3) << "the meter sees the beat";
    EXPECT_NE(music.sample(12, 48000), music.sample(12 + beat, 48000)) << "the bass moves on";

    // The parsed form must carry kind, tempo and level through, and a tempo of 0 is refused.
    const auto parsed = SimAudioScenario::parse(Json::parse(
        R"({"devices": [{"uid": "a", "signals": [{"kind": "music", "tempo": 128, "level": 0.3}]}]})"));
    const SimSignal& read = parsed.devices.at(0).signals.at(0);
    EXPECT_EQ(read.kind, SimSignal::Kind::music);
    EXPECT_EQ(read.tempo, 128);
    EXPECT_FLOAT_EQ(read.level, 0.3f);
    EXPECT_THROW(SimAudioScenario::parse(Json::parse(
                     R"({"devices": [{"uid": "a", "signals": [{"kind": "music", "tempo": 0}]}]})")),
                 JsonError);
}

TEST(SimAudioScenario, ParsesAndBuildsTheMachine) {
    const auto scenario = SimAudioScenario::parse(Json::parse(scenarioText));
    ASSERT_EQ(scenario.devices.size(), 3u);
    EXPECT_EQ(scenario.devices[1].description.name, "mic");
    // The mic's event at 0.05 s comes second in the text, so finding it first shows that parse
    // sorts events by time.
    EXPECT_EQ(scenario.events.front().device, "mic") << "events run in time order";

    SimAudioSystem sim;
    // applyTo returns the IDs it created, looked up by device uid and by process pid.
    const auto objects = scenario.applyTo(sim);
    const auto ddj = objects.devices.at("usb-ddj");
    EXPECT_EQ(sim.device(ddj).inputStreams, (std::vector<SimAudioStream>{{2, AudioTerminalType::line}}));
    EXPECT_EQ(sim.defaultInputDevice().value(), ddj);
    const auto mixxx = objects.processes.at(4242);
    EXPECT_EQ(sim.processOutputDevices(mixxx).value(),
              std::vector<AudioObjectID>{objects.devices.at("speakers")});
    EXPECT_EQ(sim.applicationName(4242).value(), "Mixxx");
    // The speakers carry a configured failure for createIOProc, so the call returns that status
    // instead of an IO proc.
    EXPECT_EQ(
        sim.createIOProc(objects.devices.at("speakers"), &Tally::proc, nullptr, AudioLatency::low).status(),
        1852797029);
}

TEST(SimAudioScenario, AStallSkipsItsFramesHoweverLateThePlayerWakes) {
    // One frame per millisecond makes the numbers easy: the stall covers frames 300 to 400 of the
    // first 500.
    const auto scenario = SimAudioScenario::parse(Json::parse(
        R"({"devices": [{"uid": "d", "sampleRate": 1000, "inputs": [{"channels": 1}]}],
            "events": [{"at": 0.3, "device": "d", "kind": "stall", "seconds": 0.1}]})"));
    // Woken every 10 ms, inside the stall; or once before it and once well after it.
    for (const std::vector<double>& wakes : {std::vector<double>{}, std::vector<double>{0.2, 0.5}}) {
        SimAudioSystem sim;
        // With manual timing, frames are delivered only inside playUntil, up to the time given.
        SimAudioPlayer player(sim, scenario, scenario.applyTo(sim), SimAudioPlayer::Timing::manual);
        const auto device = sim.deviceForUID("d").value();
        Tally tally;
        const auto proc = sim.createIOProc(device, &Tally::proc, &tally, AudioLatency::low).value();
        ASSERT_EQ(sim.startDevice(device, proc), audioNoError);
        if (wakes.empty())
            for (int step = 1; step <= 50; ++step)
                player.playUntil(step * 0.01);
        for (const double wake : wakes)
            player.playUntil(wake);
        EXPECT_EQ(tally.jumps, 1) << wakes.size();
        EXPECT_EQ(tally.frames, 400) << "half a second at 1 kHz, less the stall's 100 frames";
    }
}

TEST(SimAudioScenario, RefusesMalformedScenarios) {
    // Each text breaks a different rule, for example a top level that is not an object, a missing
    // or duplicate uid, zero channels, an unknown transport, terminal or signal kind, or an event
    // naming an unknown device or process. Every one must throw JsonError.
    const char* cases[] = {
        R"([])",
        R"({"devices": [{"name": "no uid"}]})",
        R"({"devices": [{"uid": "a", "transport": "usb-c"}]})",
        R"({"devices": [{"uid": "a", "inputs": [{"channels": 0}]}]})",
        R"({"devices": [{"uid": "a", "inputs": [{"channels": 2, "terminal": "ear"}]}]})",
        R"({"devices": [{"uid": "a", "sampleRate": -1}]})",
        R"({"devices": [{"uid": "a"}, {"uid": "a"}]})",
        R"({"devices": [{"uid": "a", "signals": [{"kind": "noise"}]}]})",
        R"({"processes": [{"pid": 1, "outputs": ["nowhere"]}]})",
        R"({"processes": [{"pid": 7, "name": "Mixxx"}, {"pid": 7, "name": "Traktor"}]})",
        R"({"devices": [{"uid": "a"}], "events": [{"at": 1, "device": "b", "kind": "lost"}]})",
        R"({"devices": [{"uid": "a"}], "events": [{"at": 1, "device": "a", "kind": "explode"}]})",
        R"({"devices": [{"uid": "a"}], "events": [{"at": 1, "device": "a", "kind": "rate"}]})",
        R"({"failures": [{"call": "openDevice"}]})",
        R"({"processes": [{"pid": 7}], "events": [{"at": 1, "process": 8, "kind": "quit"}]})",
        R"({"processes": [{"pid": 7}], "events": [{"at": 1, "kind": "quit"}]})",
    };
    for (const auto* text : cases)
        EXPECT_THROW(SimAudioScenario::parse(Json::parse(text)), JsonError) << text;
}

TEST(SimAudioScenario, PlaysInRealTimeWithEventsAndTaps) {
    const auto path = test::freshFolder("scenario") / "machine.json";
    FileIO::writeAtomically(path, scenarioText);
    // Declared before sim so it is destroyed after it. Listener callbacks posted to it run only
    // when drain() is called.
    ManualExecutor main; // outlives the system, whose listener on it stays registered
    const auto sim = SimAudioSystem::fromScenarioFile(path);

    const auto ddj = sim->deviceForUID("usb-ddj").value();
    const auto mic = sim->deviceForUID("mic").value();
    std::atomic<bool> micLost{false};
    ASSERT_TRUE(sim->addPropertyListener(mic, AudioProperty::deviceIsAlive, main, [&] { micLost = true; }));
    Tally deck;
    const auto proc = sim->createIOProc(ddj, &Tally::proc, &deck, AudioLatency::low).value();
    ASSERT_EQ(sim->startDevice(ddj, proc), audioNoError);

    // A tap on the playing application, as the tap side builds it.
    ProcessTapDescription tap;
    tap.processes = {sim->processForPID(4242).value()};
    tap.uuid = "6F1A0C2E-1111-4222-8333-444455556666";
    const auto tapID = sim->createProcessTap(tap).value();
    // The aggregate names the tap by its uuid, so its IO proc receives what the tapped process
    // plays, at the speakers' 44100 Hz.
    const auto aggregate = sim->createAggregateDevice(
        {"Tolvane: Mixxx", "tolvane-tap-6F1A", true, false, true, {}, {{tap.uuid, true}}});
    ASSERT_TRUE(aggregate);
    Tally app;
    const auto appProc = sim->createIOProc(*aggregate, &Tally::proc, &app, AudioLatency::low).value();
    ASSERT_EQ(sim->startDevice(*aggregate, appProc), audioNoError);

    // Waits for the stall at 0.3 s to show as a jump, more than half a second of DDJ frames, and
    // more than a tenth of a second of tapped frames.
    EXPECT_TRUE(
        eventually([&] { return deck.jumps > 0 && deck.frames > 48000 / 2 && app.frames > 44100 / 10; }));
    EXPECT_EQ(deck.jumps, 1) << "the stall shows as one jump in sample time";
    // The expected peaks come from the scenario's signals: 0.5 tone and 1.2 clipping on the DDJ,
    // 0.3 tone and silence from Mixxx.
    EXPECT_NEAR(deck.peaks[0], 0.5f, 0.001f);
    EXPECT_FLOAT_EQ(deck.peaks[1], 1.2f);
    EXPECT_NEAR(app.peaks[0], 0.3f, 0.001f);
    EXPECT_EQ(app.peaks[1], 0.0f);

    // The mic is lost at 0.05 s and then no longer found by uid. Its alive listener runs only once
    // main is drained.
    EXPECT_TRUE(eventually([&] { return !sim->deviceForUID("mic"); }));
    main.drain();
    EXPECT_TRUE(micLost);

    ASSERT_EQ(sim->stopDevice(ddj, proc), audioNoError);
    const auto callbacks = deck.callbacks.load();
    const auto appCallbacks = app.callbacks.load();
    // The aggregate keeps running, so a few more of its callbacks show that time passed, during
    // which the stopped DDJ must have had none.
    EXPECT_TRUE(eventually([&] { return app.callbacks > appCallbacks + 3; }));
    EXPECT_EQ(deck.callbacks, callbacks) << "no callback after stop returned";
    sim->stopDevice(*aggregate, appProc);
    sim->destroyIOProc(*aggregate, appProc);
    sim->destroyIOProc(ddj, proc);
    EXPECT_EQ(sim->destroyAggregateDevice(*aggregate), audioNoError);
    EXPECT_EQ(sim->destroyProcessTap(tapID), audioNoError);
    // The host clock must have advanced past zero while audio ran.
    EXPECT_GT(sim->hostTime(), 0u);
}

// A fresh process, as the recorder tool would be: the environment variable picks the scenario.
TEST(SimAudioScenarioDeathTest, EnvironmentSelectsTheScenarioForTheProcess) {
    // The threadsafe style starts the test binary afresh for the child, so the environment
    // variable is set before the shared audio system is first created in that process.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const auto path = test::freshFolder("scenario") / "machine.json";
    FileIO::writeAtomically(path, R"({"devices": [{"uid": "sim-deck", "inputs": [{"channels": 2}]}]})");
    EXPECT_EXIT(
        {
            ::setenv("TOLVANE_SIM_AUDIO", path.c_str(), 1);
            std::exit(AudioSystem::shared().deviceForUID("sim-deck") ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

// The catalogue promises not to throw, so a scenario that cannot be loaded must not escape from
// it as an exception: the process ends and says why.
TEST(SimAudioScenarioDeathTest, AScenarioThatCannotBeLoadedEndsTheProcessWithTheReason) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const auto folder = test::freshFolder("scenario");
    // A cut-off file fails JSON parsing, while odd.json parses but breaks the channel range.
    FileIO::writeAtomically(folder / "cut.json", R"({"devices": [{"uid": )");
    FileIO::writeAtomically(folder / "odd.json",
                            R"({"devices": [{"uid": "a", "inputs": [{"channels": 0}]}]})");
    const std::pair<std::filesystem::path, const char*> cases[] = {
        {folder / "missing.json", "TOLVANE_SIM_AUDIO: cannot read the audio scenario .*missing.json"},
        {folder / "cut.json", "TOLVANE_SIM_AUDIO: audio scenario .*cut.json: .*parse error"},
        {folder / "odd.json",
         "TOLVANE_SIM_AUDIO: audio scenario .*odd.json: channels is not between 1 and 64"},
    };
    // Each child must exit with code 1, printing a message that matches the pattern. Reaching
    // exit(0) would mean listing devices loaded the scenario or failed without ending the process.
    for (const auto& [path, reason] : cases)
        EXPECT_EXIT(
            {
                ::setenv("TOLVANE_SIM_AUDIO", path.c_str(), 1);
                AudioHardware::devices();
                std::exit(0);
            },
            testing::ExitedWithCode(1), reason)
            << path;
}

TEST(SimAudioScenario, AnApplicationThatQuitsSilencesAndKillsTheAggregateOfItsTap) {
    const auto path = test::freshFolder("scenario") / "quit.json";
    // Mixxx quits at 0.3 s, while the tap on it feeds the aggregate below.
    FileIO::writeAtomically(path, R"({
      "devices": [{"uid": "speakers", "outputs": [{"channels": 2}]}],
      "processes": [{"pid": 4242, "bundleID": "org.mixxx.Mixxx", "playing": true, "outputs": ["speakers"],
                     "signals": [{"kind": "tone", "level": 0.3}]}],
      "events": [{"at": 0.3, "process": 4242, "kind": "quit"}]
    })");
    ManualExecutor main;
    const auto sim = SimAudioSystem::fromScenarioFile(path);
    ProcessTapDescription tap;
    tap.processes = {sim->processForPID(4242).value()};
    tap.uuid = "0A1B2C3D-1111-4222-8333-444455556666";
    sim->createProcessTap(tap).value();
    const auto aggregate = sim->createAggregateDevice(
        {"Tolvane: Mixxx", "tolvane-tap-0A1B", true, false, true, {}, {{tap.uuid, true}}});
    ASSERT_TRUE(aggregate);
    std::atomic<bool> dead{false};
    ASSERT_TRUE(
        sim->addPropertyListener(*aggregate, AudioProperty::deviceIsAlive, main, [&] { dead = true; }));
    Tally app;
    const auto proc = sim->createIOProc(*aggregate, &Tally::proc, &app, AudioLatency::low).value();
    ASSERT_EQ(sim->startDevice(*aggregate, proc), audioNoError);

    // Once the pid is gone, the aggregate must report itself dead yet still be found by uid.
    EXPECT_TRUE(eventually([&] { return !sim->processForPID(4242); }));
    EXPECT_EQ(sim->isAlive(*aggregate).value(), false);
    EXPECT_TRUE(sim->deviceForUID("tolvane-tap-0A1B")) << "still listed until its owner destroys it";
    const auto frames = app.frames.load();
    EXPECT_GT(frames, 0);
    // Any frames delivered during these 100 ms after the quit would change the count.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(app.frames, frames) << "nothing delivered after the process quit";
    // The deviceIsAlive listener runs only now, on main, when drained.
    main.drain();
    EXPECT_TRUE(dead);
    sim->stopDevice(*aggregate, proc);
    sim->destroyIOProc(*aggregate, proc);
}
