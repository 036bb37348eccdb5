/*
 * Exercises the simulated audio system: property listeners, device and process reads, injected
 * failures, IO procedures, process taps with aggregate devices, the host clock and the scoped
 * override of the shared system. Listeners are posted to a ManualExecutor rather than run inline,
 * so a test drains it before looking at what was heard. The journal lists calls in the order they
 * were made, and the teardown test compares against it to pin that order. ScopedAudioSystem swaps
 * what AudioSystem::shared() returns for the life of the scope and then puts the previous one
 * back.
 */
#include "platform/audio/sim/SimAudioSystem.h"
#include "platform/audio/sim/SimAudioBuffers.h"
#include "support/ManualExecutor.h"

#include <gtest/gtest.h>

using namespace tolvane;

namespace {

// Builds a USB device with one stereo line input, one stereo output and a 44100 nominal rate. Each
// test passes its own uid so that several devices in one system stay apart, since deviceForUID
// finds them by it.
SimAudioDevice interface(std::string uid = "usb-ddj") {
    return {uid, "DDJ-400", AudioTransportType::usb, {{2, AudioTerminalType::line}}, {{2}}, 44100, true};
}

// Records listener labels in the order they fire. The listener returned by note captures this, so
// a Heard must outlive every drain that can run it.
struct Heard {
    std::vector<std::string> events;
    AudioSystem::Listener note(std::string what) {
        return [this, what] { events.push_back(what); };
    }
};

// Keeps what the last IO callback saw. A sampleTime of -1 means the timestamp carried no valid
// sample time, and first stays 0 when there was no data to read.
struct Counter {
    int calls = 0;
    std::uint32_t buffers = 0;
    double sampleTime = -1;
    float first = 0;

    // The callback takes its state as an untyped context pointer and casts it back to the Counter
    // that was passed to createIOProc.
    static void proc(void* context, const AudioBufferList& input, const AudioTimeStamp& time) {
        auto* self = static_cast<Counter*>(context);
        ++self->calls;
        self->buffers = input.count;
        self->sampleTime = time.sampleTimeValid ? time.sampleTime : -1;
        // The count and null checks let a delivery with no buffers record 0 instead of reading
        // buffers[0].
        self->first = input.count > 0 && input.buffers[0].data ? input.buffers[0].data[0] : 0;
    }
};

} // namespace

// Only the listener for the changed property hears a rate change. Removing a device wakes its own
// listeners and the system's device list, and afterwards every lookup by its id or uid fails.
TEST(SimAudioSystem, ChangesTellTheListenersOfWhatTheyTouch) {
    SimAudioSystem sim;
    ManualExecutor main;
    Heard heard;
    const auto id = sim.addDevice(interface());
    ASSERT_TRUE(sim.addPropertyListener(systemAudioObject, AudioProperty::devices, main, heard.note("list")));
    ASSERT_TRUE(sim.addPropertyListener(id, AudioProperty::deviceIsAlive, main, heard.note("alive")));
    // The registration token is kept so that this one listener can be removed later.
    const auto rate = sim.addPropertyListener(id, AudioProperty::nominalSampleRate, main, heard.note("rate"));
    ASSERT_TRUE(rate);
    EXPECT_EQ(sim.listenerCount(), 3u);

    sim.setNominalSampleRate(id, 48000);
    // Nothing is heard until the drain, because listeners run on the executor.
    main.drain();
    EXPECT_EQ(heard.events, std::vector<std::string>{"rate"});
    EXPECT_EQ(sim.nominalSampleRate(id).value(), 48000);
    EXPECT_EQ(sim.removePropertyListener(id, AudioProperty::nominalSampleRate, *rate), audioNoError);
    // Registering on an id that names no object fails with audioBadObject instead of registering
    // anything.
    EXPECT_EQ(sim.addPropertyListener(99, AudioProperty::deviceIsAlive, main, [] {}).status(),
              audioBadObject);

    heard.events.clear();
    sim.removeDevice(id);
    main.drain();
    // The rate listener was removed above, so only the two remaining listeners fire, the device's
    // own before the system list's.
    EXPECT_EQ(heard.events, (std::vector<std::string>{"alive", "list"}));
    EXPECT_TRUE(sim.devices()->empty());
    EXPECT_EQ(sim.isAlive(id).status(), audioBadObject);
    EXPECT_FALSE(sim.deviceForUID("usb-ddj"));
}

// A device with a 2-channel microphone stream and a 4-channel line stream reports its input
// configuration as channel counts in stream order, {2, 4}. streams[1] is therefore the line
// stream.
TEST(SimAudioSystem, ReadsDescribeDevicesAndProcesses) {
    SimAudioSystem sim;
    auto split = interface("split");
    split.inputStreams = {{2, AudioTerminalType::microphone}, {4, AudioTerminalType::line}};
    const auto id = sim.addDevice(split);
    // A process is added with its pid, an identifier, its application name, a flag and the devices
    // it outputs to. It is then looked up by pid.
    const auto pid = sim.addProcess({4242, "org.mixxx.Mixxx", "Mixxx", true, {id}});

    EXPECT_EQ(sim.deviceForUID("split").value(), id);
    EXPECT_EQ(sim.streamConfiguration(id, AudioScope::input).value(), (std::vector<std::uint32_t>{2, 4}));
    EXPECT_EQ(sim.streamConfiguration(id, AudioScope::output).value(), (std::vector<std::uint32_t>{2}));
    const auto streams = sim.streams(id, AudioScope::input).value();
    ASSERT_EQ(streams.size(), 2u);
    EXPECT_EQ(sim.terminalType(streams[1]).value(), AudioTerminalType::line);
    EXPECT_EQ(sim.processForPID(4242).value(), pid);
    EXPECT_EQ(sim.applicationName(4242).value(), "Mixxx");
    EXPECT_EQ(sim.processOutputDevices(pid).value(), std::vector<AudioObjectID>{id});
    EXPECT_FALSE(sim.processForPID(1));
}

// fail with an object id makes that call fail only for that object. fail without one makes the
// call fail for every object. clearFailures lifts both kinds.
TEST(SimAudioSystem, FailuresHitTheChosenObjectOrAll) {
    SimAudioSystem sim;
    const auto a = sim.addDevice(interface("a"));
    const auto b = sim.addDevice(interface("b"));

    // fourCharStatus builds a status code from four characters, so the test can check that the
    // exact injected code comes back.
    sim.fail(SimCall::deviceName, a, fourCharStatus("who?"));
    EXPECT_EQ(sim.deviceName(a).status(), fourCharStatus("who?"));
    EXPECT_TRUE(sim.deviceName(b));

    sim.fail(SimCall::devices);
    EXPECT_FALSE(sim.devices());
    sim.clearFailures();
    EXPECT_TRUE(sim.deviceName(a));
    EXPECT_EQ(sim.devices()->size(), 2u);
}

// An IO procedure is bound to a device id. Delivery reaches it only while the device runs, and an
// unknown id is refused at creation.
TEST(SimAudioSystem, IOProceduresFollowTheDevice) {
    SimAudioSystem sim;
    const auto id = sim.addDevice(interface());
    Counter counter;
    EXPECT_EQ(sim.createIOProc(99, &Counter::proc, &counter, AudioLatency::low).status(), audioBadObject);
    const auto proc = sim.createIOProc(id, &Counter::proc, &counter, AudioLatency::low);
    ASSERT_TRUE(proc);

    SimAudioBuffers buffers({2}, 64);
    buffers.setFrame(0, 0.25f);
    // The sample time is 512 and marked valid, so Counter records 512 rather than -1.
    const AudioTimeStamp time{512, 0, true, false};
    ASSERT_EQ(sim.startDevice(id, *proc), audioNoError);
    EXPECT_TRUE(sim.isRunning(id));
    // deliver returns how many procedures it called, here the single one started above.
    EXPECT_EQ(sim.deliver(id, buffers.list(), time), 1u);
    EXPECT_EQ(counter.sampleTime, 512);
    EXPECT_EQ(counter.first, 0.25f);
    buffers.list().buffers[0].data = nullptr;
    buffers.list().count = 0;
    // With count 0 and null data Counter records 0 buffers. The default timestamp carries no valid
    // sample time.
    EXPECT_EQ(sim.deliver(id, buffers.list(), {}), 1u);
    EXPECT_EQ(counter.buffers, 0u);

    ASSERT_EQ(sim.stopDevice(id, *proc), audioNoError);
    // A device marked not alive refuses to start until it is marked alive again.
    sim.setAlive(id, false);
    EXPECT_EQ(sim.startDevice(id, *proc), audioBadObject) << "a dead device does not start";
    sim.setAlive(id, true);
    ASSERT_EQ(sim.startDevice(id, *proc), audioNoError);
    // After removal the device cannot start. Stop and destroy still succeed, so nothing is left
    // behind: the device is no longer running and no procedures remain.
    sim.removeDevice(id);
    EXPECT_EQ(sim.startDevice(id, *proc), audioBadObject);
    EXPECT_EQ(sim.stopDevice(id, *proc), audioNoError) << "a lost device's procedure can still be torn down";
    EXPECT_FALSE(sim.isRunning(id));
    EXPECT_EQ(sim.destroyIOProc(id, *proc), audioNoError);
    EXPECT_EQ(sim.ioProcCount(), 0u);
}

// A tap over one process and an aggregate device naming that tap's uuid are built, then torn down
// one call at a time. The journal must show the calls in exactly that order.
TEST(SimAudioSystem, JournalShowsTeardownOrder) {
    SimAudioSystem sim;
    ManualExecutor main;
    const auto player = sim.addDevice(interface("speakers"));
    const auto app = sim.addProcess({77, "org.mixxx.Mixxx", "Mixxx", true, {player}});

    ProcessTapDescription tapDescription;
    tapDescription.processes = {app};
    tapDescription.uuid = "7D1E2C1A-0000-4000-8000-000000000001";
    const auto tap = *sim.createProcessTap(tapDescription);
    EXPECT_EQ(sim.tapUID(tap).value(), tapDescription.uuid);
    // The tap reports the format of the output device of the process it taps: 44100 Hz and two
    // channels.
    EXPECT_EQ(sim.tapFormat(tap).value(), (AudioStreamFormat{44100, 2, true}));

    AggregateDeviceDescription aggregate{
        "Tolvane: Mixxx", "tolvane-tap-X", true, false, true, {}, {{tapDescription.uuid, true}}};
    // The aggregate's uid becomes findable, it gets one 2-channel input stream from the tap, and
    // it links back to the tap and to the description it was made from.
    const auto device = *sim.createAggregateDevice(aggregate);
    EXPECT_EQ(sim.deviceForUID("tolvane-tap-X").value(), device);
    EXPECT_EQ(sim.streamConfiguration(device, AudioScope::input).value(), std::vector<std::uint32_t>{2});
    EXPECT_EQ(sim.tapOfAggregate(device), tap);
    EXPECT_EQ(sim.aggregateDescription(device), aggregate);

    // Clearing here keeps the setup calls out of the journal, so only the teardown sequence is
    // compared.
    sim.clearJournal();
    const auto proc = *sim.createIOProc(device, &Counter::proc, nullptr, AudioLatency::low);
    const auto alive = *sim.addPropertyListener(device, AudioProperty::deviceIsAlive, main, [] {});
    sim.startDevice(device, proc);
    sim.stopDevice(device, proc);
    sim.destroyIOProc(device, proc);
    sim.removePropertyListener(device, AudioProperty::deviceIsAlive, alive);
    sim.destroyAggregateDevice(device);
    sim.destroyProcessTap(tap);

    // Journal entries name objects by their numeric ids, so the expected lines are built from
    // them.
    const auto d = std::to_string(device);
    EXPECT_EQ(sim.journal(),
              (std::vector<std::string>{
                  "createIOProc " + d, "addPropertyListener " + d + " deviceIsAlive", "startDevice " + d,
                  "stopDevice " + d, "destroyIOProc " + d, "removePropertyListener " + d + " deviceIsAlive",
                  "destroyAggregateDevice " + d, "destroyProcessTap " + std::to_string(tap)}));
    // Once destroyed, the aggregate's uid and the tap's uid are gone, and the removed listener
    // leaves the count at zero.
    EXPECT_FALSE(sim.deviceForUID("tolvane-tap-X"));
    EXPECT_FALSE(sim.tapUID(tap));
    EXPECT_EQ(sim.listenerCount(), 0u);
}

// The test clock starts above zero and moves only when it is set or advanced: 1000 plus 500 gives
// 1500. With the real clock switched on, readings do not go backwards and are well above the
// test's value.
TEST(SimAudioSystem, HostClockIsTheTestsUnlessReal) {
    SimAudioSystem sim;
    EXPECT_GT(sim.hostTime(), 0u);
    sim.setHostTime(1000);
    sim.advanceHostTime(500);
    EXPECT_EQ(sim.hostTime(), 1500u);
    sim.useRealHostClock(true);
    const auto first = sim.hostTime();
    EXPECT_GE(sim.hostTime(), first);
    EXPECT_GT(first, 1500u);
}

// Each scope replaces the shared system and restores the previous one on exit, so nesting unwinds
// first to outer and then to the system the process started with.
TEST(AudioSystem, ScopedOverrideNestsAndRestores) {
    SimAudioSystem outer;
    SimAudioSystem inner;
    auto* process = &AudioSystem::shared();
    {
        ScopedAudioSystem a(outer);
        EXPECT_EQ(&AudioSystem::shared(), &outer);
        {
            ScopedAudioSystem b(inner);
            EXPECT_EQ(&AudioSystem::shared(), &inner);
        }
        EXPECT_EQ(&AudioSystem::shared(), &outer);
    }
    EXPECT_EQ(&AudioSystem::shared(), process);
}
