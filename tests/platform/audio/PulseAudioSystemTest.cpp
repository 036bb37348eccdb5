// The sound server's backend against a private PulseAudio daemon.

#include "platform/audio/pulse/PulseAudioSystem.h"

#include "fixtures/Eventually.h"
#include "fixtures/PulseBackendTest.h"
#include "fixtures/PulseTestServer.h"
#include "fixtures/TestEnvironment.h"
#include "fixtures/TonePlayer.h"
#include "platform/audio/AudioBackends.h"
#include "sources/AudioHardware.h"
#include "sources/AudioProcesses.h"
#include "sources/HardwareWatch.h"
#include "support/ManualExecutor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <optional>

namespace tolvane {
namespace {

using test::eventually;

// Text up to the first newline, or the whole text when there is none, since find then returns
// npos.
std::string firstLine(const std::string& text) {
    return text.substr(0, text.find('\n'));
}

using PulseAudioSystemTest = test::PulseBackendTest;

/**
    What an I/O procedure saw: how many frames, in how many wake-ups of the delivering thread (a
    piece more than 5 ms after the one before starts a wake-up), and whether the sample time ran on.
*/
struct Pieces {
    std::atomic<std::int64_t> frames{0};
    std::atomic<std::int64_t> wakeUps{0};
    std::atomic<std::int64_t> jumps{0};
    // The delivering thread's own.
    double expectedSampleTime = -1;
    std::uint64_t lastHostTime = 0;

    // Frames per piece are byteSize / (channels × sizeof(float)); for example, 3840 bytes of
    // stereo is 480 frames. expectedSampleTime is where the next piece should start, and any other
    // start counts as a jump. A hostTime more than 5,000,000 past the previous one counts as a new
    // wake-up.
    static void proc(void* self, const AudioBufferList& input, const AudioTimeStamp& time) {
        auto& pieces = *static_cast<Pieces*>(self);
        // Only the first buffer is read to count frames.
        const std::int64_t frames = input.buffers[0].byteSize / (input.buffers[0].channels * sizeof(float));
        if (pieces.expectedSampleTime >= 0 && time.sampleTime != pieces.expectedSampleTime)
            ++pieces.jumps;
        pieces.expectedSampleTime = time.sampleTime + static_cast<double>(frames);
        if (time.hostTime > pieces.lastHostTime + 5'000'000)
            ++pieces.wakeUps;
        pieces.lastHostTime = time.hostTime;
        pieces.frames += frames;
    }
};

} // namespace

// Monitor sources are not listed as inputs. Sinks appear among devices as records with output
// channels, listed in the order the server reports them.
TEST_F(PulseAudioSystemTest, InputsAreTheSourcesThatAreNoMonitorsAndSinksAreOutputs) {
    EXPECT_TRUE(pulse->connected());
    EXPECT_EQ(
        AudioHardware::inputDevices(),
        (std::vector<AudioDevice>{{"test_source", "Test_Source", "virtual", 2, 0, 48000, "unknown"},
                                  {"test_usb_mixer", "Test USB Mixer", "usb", 2, 0, 48000, "unknown"}}));
    std::vector<AudioDevice> outputs;
    for (const auto& device : AudioHardware::devices())
        if (device.outputChannels > 0)
            outputs.push_back(device);
    EXPECT_EQ(outputs, (std::vector<AudioDevice>{
                           {"test_sink_1", "Test_Sink_1", "virtual", 0, 2, 48000, "unknown"},
                           {"test_sink_2", "Test_Sink_2", "virtual", 0, 2, 48000, "unknown"},
                           {"test_mixer_feed", "Test_Mixer_Feed", "virtual", 0, 2, 48000, "unknown"}}));
    // The default input's UID must equal what pactl reports, with the trailing newline cut off.
    EXPECT_EQ(AudioHardware::defaultInputUID(), firstLine(server->pactl({"get-default-source"})));
}

// Muting test_source changes a device, not the list, so only unloading the module counts as a
// change. The listener on the removed device hears deviceIsAlive once, and after that its old id
// is refused with audioBadObject.
TEST_F(PulseAudioSystemTest, TheDeviceListIsToldOfComingAndGoingOnlyAndNeverReusesAnID) {
    int changes = 0;
    HardwareWatch watch(executor, [&] { ++changes; });
    const auto first = AudioHardware::deviceID("test_usb_mixer");
    ASSERT_TRUE(first);
    std::atomic<int> aliveCalls{0};
    const auto alive =
        pulse->addPropertyListener(*first, AudioProperty::deviceIsAlive, executor, [&] { ++aliveCalls; });
    ASSERT_TRUE(alive);

    server->pactl({"set-source-mute", "test_source", "1"});
    server->pactl({"unload-module", "module-remap-source"});
    ASSERT_TRUE(eventually([] { return !AudioHardware::deviceID("test_usb_mixer"); }));
    executor.drain();
    EXPECT_EQ(changes, 1) << "a change of a device is no change of the list";
    EXPECT_EQ(aliveCalls, 1);
    EXPECT_EQ(pulse->isAlive(*first).status(), audioBadObject);

    // Reloading the same module brings back a source of the same name, which must get a new id.
    server->pactl({"load-module", "module-remap-source", "source_name=test_usb_mixer",
                   "master=test_mixer_feed.monitor"});
    ASSERT_TRUE(eventually([] { return AudioHardware::deviceID("test_usb_mixer").has_value(); }));
    executor.drain();
    EXPECT_EQ(changes, 2);
    EXPECT_NE(AudioHardware::deviceID("test_usb_mixer"), first) << "the same name, but another device";
    pulse->removePropertyListener(*first, AudioProperty::deviceIsAlive, *alive);
}

// For each latency, the test records until 48000 frames (one second at 48 kHz) have arrived, then
// divides frames by wake-ups; for example, 48000 frames in 100 wake-ups is 480 per wake-up, within
// low's bounds. At 48 kHz, 2400 frames is 50 ms, 4800 is 100 ms and 96000 is 2 s.
TEST_F(PulseAudioSystemTest, AMeterGetsFinePiecesARecorderLargeOnesAndTheSampleTimeRunsOn) {
    const AudioObjectID mixer = *AudioHardware::deviceID("test_usb_mixer");
    struct Case {
        AudioLatency latency;
        std::int64_t fewest, most; // frames per wake-up, at 48 kHz
    };
    // PipeWire hands out no more than its quantum limit at once, 8192 frames.
    for (const Case& c : {Case{AudioLatency::low, 1, 2400}, Case{AudioLatency::relaxed, 4800, 96000}}) {
        SCOPED_TRACE(c.latency == AudioLatency::low ? "low" : "relaxed");
        Pieces pieces;
        const auto proc = pulse->createIOProc(mixer, &Pieces::proc, &pieces, c.latency);
        ASSERT_TRUE(proc);
        ASSERT_EQ(pulse->startDevice(mixer, *proc), audioNoError);
        // A null sink takes up to its old latency, two seconds, to hear of the new one.
        EXPECT_TRUE(eventually([&] { return pieces.frames >= 48000; }, 15));
        EXPECT_EQ(pulse->stopDevice(mixer, *proc), audioNoError);
        EXPECT_EQ(pulse->destroyIOProc(mixer, *proc), audioNoError);
        // The maximum with 1 avoids dividing by zero when no wake-up was counted.
        const std::int64_t perWakeUp = pieces.frames / std::max<std::int64_t>(pieces.wakeUps, 1);
        EXPECT_GE(perWakeUp, c.fewest);
        EXPECT_LE(perWakeUp, c.most);
        EXPECT_EQ(pieces.jumps, 0);
    }
}

// The players play on different sinks. deckB is held in an optional so the test can end it part
// way through with reset.
TEST_F(PulseAudioSystemTest, ApplicationsThatPlayAreProcessesWithTheirIdentifiers) {
    test::TonePlayer deckA("test_sink_1", "org.tolvane.test.deck-a", "Deck A", {});
    std::optional<test::TonePlayer> deckB;
    deckB.emplace("test_sink_2", "org.tolvane.test.deck-b", "Deck B", test::TonePlayer::Tone{});
    ASSERT_TRUE(eventually([] { return AudioProcesses::playing().size() == 2; }));

    EXPECT_EQ(AudioProcesses::all(),
              (std::vector<AudioProcess>{{deckA.pid(), "org.tolvane.test.deck-a", "Deck A", true},
                                         {deckB->pid(), "org.tolvane.test.deck-b", "Deck B", true}}));
    // The process lookup ignores letter case in the identifier.
    EXPECT_EQ(AudioProcesses::process("ORG.tolvane.test.DECK-B")->pid, deckB->pid());
    const auto outputs = AudioProcesses::outputDevices(*AudioProcesses::objectID(deckA.pid()));
    ASSERT_EQ(outputs.size(), 1u);
    EXPECT_EQ(outputs.front().uid, "test_sink_1");

    int changes = 0;
    const auto listener =
        pulse->addPropertyListener(systemAudioObject, AudioProperty::processes, executor, [&] { ++changes; });
    // Ending deck B's player removes its process; the processes listener must hear this exactly
    // once.
    deckB.reset();
    ASSERT_TRUE(eventually([] { return AudioProcesses::all().size() == 1; }));
    executor.drain();
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(AudioProcesses::all().front().pid, deckA.pid());
    pulse->removePropertyListener(systemAudioObject, AudioProperty::processes, *listener);
}

// Stopping the server empties the device list and makes calls answer audioNoSoundServer. After a
// restart the same name returns under a new id. changes is checked with GE because several list
// changes may arrive.
TEST_F(PulseAudioSystemTest, AServerThatGoesTakesItsDevicesAlongAndOneThatComesBackIsFoundAgain) {
    int changes = 0;
    HardwareWatch watch(executor, [&] { ++changes; });
    const auto before = AudioHardware::deviceID("test_usb_mixer");
    ASSERT_TRUE(before);

    server->stop();
    ASSERT_TRUE(eventually([] { return AudioHardware::devices().empty(); }));
    EXPECT_FALSE(pulse->connected());
    EXPECT_EQ(pulse->isAlive(*before).status(), audioNoSoundServer);
    executor.drain();
    EXPECT_GE(changes, 1);

    changes = 0;
    server->start();
    ASSERT_TRUE(eventually([] { return AudioHardware::deviceID("test_usb_mixer").has_value(); }));
    EXPECT_TRUE(pulse->connected());
    EXPECT_NE(AudioHardware::deviceID("test_usb_mixer"), before) << "a new server's devices are new devices";
    executor.drain();
    EXPECT_GE(changes, 1);
}

TEST_F(PulseAudioSystemTest, TheProcessUsesTheSoundServerUnlessASimulationIsNamed) {
    // The fixture pointed PULSE_SERVER at the private daemon.
    const auto system = AudioBackends::makeProcessSystem();
    // Finding a device of the private daemon shows that the process system talks to the sound
    // server.
    EXPECT_TRUE(system->deviceForUID("test_usb_mixer"));
}

TEST(PulseAudioSystem, WithoutASoundServerNothingIsListedAndNothingOpens) {
    // The socket path lies in a fresh folder where no server listens; the AudioHardware and
    // AudioProcesses queries below are expected to reach this system through the scope.
    PulseAudioSystem pulse("unix:" + (test::freshFolder() / "no-server").string());
    ScopedAudioSystem scope(pulse);
    ManualExecutor executor;
    EXPECT_FALSE(pulse.connected());
    EXPECT_TRUE(AudioHardware::devices().empty());
    EXPECT_TRUE(AudioProcesses::all().empty());
    EXPECT_EQ(pulse.deviceForUID("test_usb_mixer").status(), audioNoSoundServer);
    EXPECT_EQ(pulse.createIOProc(2, &Pieces::proc, nullptr, AudioLatency::low).status(), audioNoSoundServer);
    EXPECT_EQ(pulse.createProcessTap({}).status(), audioNoSoundServer);
    HardwareWatch watch(executor, [] {});
    // A watch made while no server is connected posts no change.
    EXPECT_EQ(executor.drain(), 0u);
}

} // namespace tolvane
