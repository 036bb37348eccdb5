#include "platform/audio/sim/SimAudioSystem.h"
#include "platform/audio/sim/SimAudioBuffers.h"
#include "support/ManualExecutor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace tolvane;

namespace {

SimAudioDevice interface(std::string uid = "usb-ddj") {
    return {uid, "DDJ-400", AudioTransportType::usb, {{2, AudioTerminalType::line}}, {{2}}, 44100, true};
}

struct Heard {
    std::vector<std::string> events;
    AudioSystem::Listener note(std::string what) {
        return [this, what] { events.push_back(what); };
    }
};

struct Counter {
    int calls = 0;
    std::uint32_t buffers = 0;
    double sampleTime = -1;
    float first = 0;

    static void proc(void* context, const AudioBufferList& input, const AudioTimeStamp& time) {
        auto* self = static_cast<Counter*>(context);
        ++self->calls;
        self->buffers = input.count;
        self->sampleTime = time.sampleTimeValid ? time.sampleTime : -1;
        self->first = input.count > 0 && input.buffers[0].data ? input.buffers[0].data[0] : 0;
    }
};

} // namespace

TEST(SimAudioSystem, ChangesRunTheMatchingListenersOnTheExecutor) {
    SimAudioSystem sim;
    ManualExecutor main;
    Heard heard;
    const auto id = sim.addDevice(interface());
    ASSERT_TRUE(sim.addPropertyListener(systemAudioObject, AudioProperty::devices, main, heard.note("list")));
    ASSERT_TRUE(sim.addPropertyListener(id, AudioProperty::deviceIsAlive, main, heard.note("alive")));
    const auto rate = sim.addPropertyListener(id, AudioProperty::nominalSampleRate, main, heard.note("rate"));
    ASSERT_TRUE(rate);

    sim.setNominalSampleRate(id, 48000);
    EXPECT_TRUE(heard.events.empty()) << "listeners run on the executor, not on the changing thread";
    main.drain();
    EXPECT_EQ(heard.events, std::vector<std::string>{"rate"});
    EXPECT_EQ(sim.nominalSampleRate(id).value(), 48000);

    sim.setNominalSampleRate(id, 96000);
    EXPECT_EQ(sim.removePropertyListener(id, AudioProperty::nominalSampleRate, *rate), audioNoError);
    main.drain();
    EXPECT_EQ(heard.events.size(), 1u) << "a removed listener does not run, even when already queued";

    heard.events.clear();
    sim.removeDevice(id);
    main.drain();
    EXPECT_EQ(heard.events, (std::vector<std::string>{"alive", "list"}));
    EXPECT_TRUE(sim.devices()->empty());
    EXPECT_EQ(sim.isAlive(id).status(), audioBadObject);
    EXPECT_FALSE(sim.deviceForUID("usb-ddj"));
}

// A change on another thread may be telling its listeners while one of them is removed; once the
// removal has returned, the owner may retire that listener's executor.
TEST(SimAudioSystem, RemovalWaitsUntilItsExecutorIsNoLongerTouched) {
    struct HeldExecutor final : Executor {
        std::atomic<bool> entered{false};
        std::atomic<bool> open{false};
        void post(Work) override {
            entered = true;
            while (!open)
                std::this_thread::yield();
        }
        TimerHandle postAfter(double, Work) override { return {}; }
        TimerHandle repeating(double, Work) override { return {}; }
    };
    struct RetiredExecutor final : Executor {
        std::atomic<bool> retired{false};
        std::atomic<int> touchedAfterwards{0};
        void post(Work) override { touchedAfterwards += retired ? 1 : 0; }
        TimerHandle postAfter(double, Work) override { return {}; }
        TimerHandle repeating(double, Work) override { return {}; }
    };
    SimAudioSystem sim;
    const auto id = sim.addDevice(interface());
    HeldExecutor held;
    RetiredExecutor retiring;
    ASSERT_TRUE(sim.addPropertyListener(id, AudioProperty::nominalSampleRate, held, [] {}));
    const auto removed = sim.addPropertyListener(id, AudioProperty::nominalSampleRate, retiring, [] {});
    ASSERT_TRUE(removed);

    std::thread change([&] { sim.setNominalSampleRate(id, 96000); });
    while (!held.entered)
        std::this_thread::yield();
    std::atomic<bool> returned{false};
    std::thread owner([&] {
        sim.removePropertyListener(id, AudioProperty::nominalSampleRate, *removed);
        retiring.retired = true;
        returned = true;
    });
    for (int i = 0; i < 10000 && !returned; ++i)
        std::this_thread::yield();
    held.open = true;
    change.join();
    owner.join();
    EXPECT_EQ(retiring.touchedAfterwards, 0);
}

TEST(SimAudioSystem, ReadsDescribeDevicesAndProcesses) {
    SimAudioSystem sim;
    auto split = interface("split");
    split.inputStreams = {{2, AudioTerminalType::microphone}, {4, AudioTerminalType::line}};
    const auto id = sim.addDevice(split);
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

TEST(SimAudioSystem, FailuresHitTheChosenObjectOrAll) {
    SimAudioSystem sim;
    const auto a = sim.addDevice(interface("a"));
    const auto b = sim.addDevice(interface("b"));

    sim.fail(SimCall::deviceName, a, fourCharStatus("who?"));
    EXPECT_EQ(sim.deviceName(a).status(), fourCharStatus("who?"));
    EXPECT_TRUE(sim.deviceName(b));

    sim.fail(SimCall::devices);
    EXPECT_FALSE(sim.devices());
    sim.clearFailures();
    EXPECT_TRUE(sim.deviceName(a));
    EXPECT_EQ(sim.devices()->size(), 2u);
}

TEST(SimAudioSystem, DeliverRunsOnlyStartedProceduresOfThatDevice) {
    SimAudioSystem sim;
    const auto id = sim.addDevice(interface());
    const auto other = sim.addDevice(interface("other"));
    Counter counter;
    const auto proc = sim.createIOProc(id, &Counter::proc, &counter);
    ASSERT_TRUE(proc);

    SimAudioBuffers buffers({2}, 64);
    buffers.setFrame(0, 0.25f);
    const AudioTimeStamp time{512, 0, true, false};
    EXPECT_EQ(sim.deliver(id, buffers.list(), time), 0u) << "not started";
    ASSERT_EQ(sim.startDevice(id, *proc), audioNoError);
    EXPECT_TRUE(sim.isRunning(id));
    EXPECT_EQ(sim.deliver(other, buffers.list(), time), 0u);
    EXPECT_EQ(sim.deliver(id, buffers.list(), time), 1u);
    EXPECT_EQ(counter.sampleTime, 512);
    EXPECT_EQ(counter.first, 0.25f);

    buffers.list().buffers[0].data = nullptr;
    buffers.list().count = 0;
    EXPECT_EQ(sim.deliver(id, buffers.list(), {}), 1u);
    EXPECT_EQ(counter.buffers, 0u);

    ASSERT_EQ(sim.stopDevice(id, *proc), audioNoError);
    EXPECT_EQ(sim.deliver(id, buffers.list(), time), 0u);
    EXPECT_EQ(counter.calls, 2);
    ASSERT_EQ(sim.startDevice(id, *proc), audioNoError);
    sim.removeDevice(id);
    EXPECT_EQ(sim.startDevice(id, *proc), audioBadObject);
    EXPECT_EQ(sim.stopDevice(id, *proc), audioNoError) << "a lost device's procedure can still be torn down";
    EXPECT_EQ(sim.destroyIOProc(id, *proc), audioNoError);
    EXPECT_EQ(sim.ioProcCount(), 0u);
}

TEST(SimAudioSystem, StopWaitsForTheRunningCallback) {
    SimAudioSystem sim;
    const auto id = sim.addDevice(interface());
    struct Gate {
        std::atomic<bool> inside{false};
        std::atomic<bool> release{false};
        static void proc(void* context, const AudioBufferList&, const AudioTimeStamp&) {
            auto* gate = static_cast<Gate*>(context);
            gate->inside = true;
            while (!gate->release)
                std::this_thread::yield();
        }
    } gate;
    const auto proc = *sim.createIOProc(id, &Gate::proc, &gate);
    sim.startDevice(id, proc);
    SimAudioBuffers buffers({2}, 16);
    std::thread device([&] { sim.deliver(id, buffers.list(), {}); });
    while (!gate.inside)
        std::this_thread::yield();

    std::atomic<bool> stopped{false};
    std::thread owner([&] {
        sim.stopDevice(id, proc);
        stopped = true;
    });
    for (int i = 0; i < 1000; ++i)
        std::this_thread::yield();
    EXPECT_FALSE(stopped) << "stop returned while the callback still ran";
    gate.release = true;
    owner.join();
    device.join();
    EXPECT_TRUE(stopped);
}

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
    EXPECT_EQ(sim.tapFormat(tap).value(), (AudioStreamFormat{44100, 2, true}));

    AggregateDeviceDescription aggregate{
        "Tolvane: Mixxx", "tolvane-tap-X", true, false, true, {}, {{tapDescription.uuid, true}}};
    const auto device = *sim.createAggregateDevice(aggregate);
    EXPECT_EQ(sim.deviceForUID("tolvane-tap-X").value(), device);
    EXPECT_EQ(sim.streamConfiguration(device, AudioScope::input).value(), std::vector<std::uint32_t>{2});
    EXPECT_EQ(sim.tapOfAggregate(device), tap);
    EXPECT_EQ(sim.aggregateDescription(device), aggregate);

    sim.clearJournal();
    const auto proc = *sim.createIOProc(device, &Counter::proc, nullptr);
    const auto alive = *sim.addPropertyListener(device, AudioProperty::deviceIsAlive, main, [] {});
    sim.startDevice(device, proc);
    sim.stopDevice(device, proc);
    sim.destroyIOProc(device, proc);
    sim.removePropertyListener(device, AudioProperty::deviceIsAlive, alive);
    sim.destroyAggregateDevice(device);
    sim.destroyProcessTap(tap);

    const auto d = std::to_string(device);
    EXPECT_EQ(sim.journal(),
              (std::vector<std::string>{
                  "createIOProc " + d, "addPropertyListener " + d + " deviceIsAlive", "startDevice " + d,
                  "stopDevice " + d, "destroyIOProc " + d, "removePropertyListener " + d + " deviceIsAlive",
                  "destroyAggregateDevice " + d, "destroyProcessTap " + std::to_string(tap)}));
    EXPECT_FALSE(sim.deviceForUID("tolvane-tap-X"));
    EXPECT_FALSE(sim.tapUID(tap));
    EXPECT_EQ(sim.listenerCount(), 0u);
}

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
