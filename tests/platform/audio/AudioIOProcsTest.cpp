/*
 * Exercises AudioIOProcs, a per-device registry of I/O procedures. create hands out an id, start
 * and stop switch a procedure on and off, destroy removes it, and deliver runs the started
 * procedures of one device with the given buffers and time stamp and returns how many ran.
 * Optional hooks hear when a device goes from no running procedure to one and back. The threaded
 * tests run deliver on other threads to check that stop and destroy wait out a call under way, and
 * that no call arrives after they return or reaches another device's procedure.
 */
#include "platform/audio/AudioIOProcs.h"

#include <gtest/gtest.h>

#include <atomic>
#include <deque>
#include <string>
#include <thread>
#include <vector>

using namespace tolvane;

namespace {

// Two device ids, used to check that calls stay on their own device; the numbers show up in the
// hook strings below.
constexpr AudioObjectID deck = 10;
constexpr AudioObjectID mic = 11;

// A procedure context that appends its tag to a shared list in call order and keeps the first
// sample and the sample time of its last call.
struct Tagged {
    std::string tag;
    std::vector<std::string>* heard;
    float sample = 0;
    double sampleTime = -1;

    static void proc(void* context, const AudioBufferList& input, const AudioTimeStamp& time) {
        auto* self = static_cast<Tagged*>(context);
        self->heard->push_back(self->tag);
        // Reads the first float of the first buffer only when the list has a buffer; otherwise it
        // stores 0.
        self->sample = input.count > 0 ? input.buffers[0].data[0] : 0;
        self->sampleTime = time.sampleTime;
    }
};

// One frame of two channels: 0.25 and -0.25, with byteSize 8 (two floats). The buffer points at
// this object's own samples.
struct OneFrame {
    float samples[2] = {0.25f, -0.25f};
    AudioBufferList list;
    OneFrame() {
        list.count = 1;
        list.buffers[0] = {2, sizeof samples, samples};
    }
};

} // namespace

// Three procedures are created on deck and one on mic. b is started before a, yet a runs before b,
// so delivery follows creation order, not start order, and idle, never started, is skipped. After
// a stops only b runs. After b is destroyed nothing runs, and size still counts a, idle and c.
TEST(AudioIOProcs, DeliverRunsTheStartedProceduresOfThatDeviceInCreationOrder) {
    AudioIOProcs procs;
    std::vector<std::string> heard;
    Tagged first{"first", &heard}, second{"second", &heard}, idle{"idle", &heard}, other{"other", &heard};
    const auto a = *procs.create(deck, &Tagged::proc, &first);
    const auto b = *procs.create(deck, &Tagged::proc, &second);
    ASSERT_TRUE(procs.create(deck, &Tagged::proc, &idle));
    const auto c = *procs.create(mic, &Tagged::proc, &other);
    OneFrame frame;
    // sampleTime is 512; second.sampleTime shows that deliver passes the stamp through to each
    // procedure unchanged.
    const AudioTimeStamp time{512, 0, true, false};

    EXPECT_EQ(procs.deliver(deck, frame.list, time), 0u) << "nothing started";
    ASSERT_EQ(procs.start(deck, b), audioNoError);
    ASSERT_EQ(procs.start(deck, a), audioNoError);
    ASSERT_EQ(procs.start(mic, c), audioNoError);
    EXPECT_EQ(procs.deliver(deck, frame.list, time), 2u);
    EXPECT_EQ(heard, (std::vector<std::string>{"first", "second"}));
    EXPECT_EQ(first.sample, 0.25f);
    EXPECT_EQ(second.sampleTime, 512);

    heard.clear();
    ASSERT_EQ(procs.stop(deck, a), audioNoError);
    EXPECT_EQ(procs.stop(deck, a), audioNoError) << "stopping twice is no error";
    EXPECT_EQ(procs.deliver(deck, frame.list, time), 1u);
    EXPECT_TRUE(procs.running(deck));
    ASSERT_EQ(procs.destroy(deck, b), audioNoError);
    EXPECT_EQ(procs.deliver(deck, frame.list, time), 0u);
    EXPECT_FALSE(procs.running(deck));
    EXPECT_EQ(heard, std::vector<std::string>{"second"});
    EXPECT_EQ(procs.size(), 3u);
}

// Entries of destroyed procedures are reused, but their ids are not: a stale id must never reach
// the procedure that took its place.
TEST(AudioIOProcs, CallsWithAnIdNotOfThatDeviceFail) {
    AudioIOProcs procs;
    std::vector<std::string> heard;
    Tagged tagged{"t", &heard};
    // The first procedure is destroyed before the second is created, so the live procedure can
    // take the freed entry; even so, its id must differ.
    const auto destroyed = *procs.create(deck, &Tagged::proc, &tagged);
    ASSERT_EQ(procs.destroy(deck, destroyed), audioNoError);
    const auto live = *procs.create(deck, &Tagged::proc, &tagged);
    EXPECT_NE(live, destroyed);
    // The zero row below expects 0 to be refused, so a live id must not be 0.
    EXPECT_NE(live, 0u);
    ASSERT_EQ(procs.size(), 1u);

    const struct {
        const char* what;
        AudioObjectID device;
        AudioIOProcID proc;
    } cases[] = {
        {"another device's", mic, live},
        {"destroyed", deck, destroyed},
        {"never given", deck, live + 1},
        {"zero", deck, 0},
    };
    // For each bad pairing, start, stop and destroy all answer audioBadObject. The running and
    // size checks after the loop confirm that the live procedure was left untouched.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(procs.start(c.device, c.proc), audioBadObject);
        EXPECT_EQ(procs.stop(c.device, c.proc), audioBadObject);
        EXPECT_EQ(procs.destroy(c.device, c.proc), audioBadObject);
    }
    EXPECT_FALSE(procs.running(deck));
    EXPECT_EQ(procs.size(), 1u);
    // A null procedure is refused when it is created, with audioIllegalOperation.
    EXPECT_EQ(procs.create(deck, nullptr, &tagged).status(), audioIllegalOperation);
}

// The first hook gets the device and the procedure that starts it, and may refuse by returning a
// status. The second hook gets the device once its last running procedure is stopped or destroyed.
TEST(AudioIOProcs, HooksSwitchTheDeviceAtItsFirstStartAndLastStop) {
    std::vector<std::string> switches;
    AudioStatus refusal = audioNoError;
    AudioIOProcs procs(
        {[&](AudioObjectID device, AudioIOProcID proc) {
             switches.push_back("starting " + std::to_string(device) + " with " + std::to_string(proc));
             return refusal;
         },
         [&](AudioObjectID device) { switches.push_back("stopped " + std::to_string(device)); }});
    std::vector<std::string> heard;
    Tagged tagged{"t", &heard};
    const auto a = *procs.create(deck, &Tagged::proc, &tagged);
    const auto b = *procs.create(deck, &Tagged::proc, &tagged);
    const auto c = *procs.create(mic, &Tagged::proc, &tagged);

    // a starts deck (hook fires). b, and a again, start while deck already runs (no hook). c
    // starts mic (hook fires). Stopping a twice leaves b running. Destroying b ends deck (hook
    // fires), destroying the stopped a does nothing, stopping c ends mic (hook fires), and
    // destroying c does nothing. That gives the four entries expected.
    procs.start(deck, a);
    procs.start(deck, b);
    procs.start(deck, a);
    procs.start(mic, c);
    procs.stop(deck, a);
    procs.stop(deck, a);
    procs.destroy(deck, b);
    procs.destroy(deck, a);
    procs.stop(mic, c);
    procs.destroy(mic, c);
    EXPECT_EQ(switches, (std::vector<std::string>{"starting 10 with " + std::to_string(a),
                                                  "starting 11 with " + std::to_string(c), "stopped 10",
                                                  "stopped 11"}));

    switches.clear();
    // With the hook refusing, start returns the hook's status and the procedure stays stopped.
    // deliver therefore runs nothing, and stopping it is still no error.
    refusal = audioNotRunning;
    const auto refused = *procs.create(deck, &Tagged::proc, &tagged);
    EXPECT_EQ(procs.start(deck, refused), audioNotRunning);
    OneFrame frame;
    EXPECT_EQ(procs.deliver(deck, frame.list, {}), 0u) << "a refused start leaves it stopped";
    EXPECT_FALSE(procs.running(deck));
    EXPECT_EQ(procs.stop(deck, refused), audioNoError);
    refusal = audioNoError;
    EXPECT_EQ(procs.start(deck, refused), audioNoError);
    EXPECT_EQ(procs.deliver(deck, frame.list, {}), 1u);
    const auto again = "starting 10 with " + std::to_string(refused);
    // Both attempts reached the start hook, but no stop hook fired: the refused start never
    // counted as the device running, and the procedure from the second start is still running at
    // the end.
    EXPECT_EQ(switches, (std::vector<std::string>{again, again}))
        << "no stop for a device that never started";
}

// A procedure held inside its call: stop() and destroy() must not return until it leaves.
TEST(AudioIOProcs, StopAndDestroyWaitForTheCallUnderWay) {
    // A procedure that marks itself inside and spins until it is released, holding a delivery open
    // for as long as the test needs.
    struct Gate {
        std::atomic<bool> inside{false};
        std::atomic<bool> release{false};
        static void proc(void* context, const AudioBufferList&, const AudioTimeStamp&) {
            auto* gate = static_cast<Gate*>(context);
            gate->inside = true;
            while (!gate->release)
                std::this_thread::yield();
        }
    };
    // Runs the same scenario once with stop and once with destroy.
    for (const bool destroy : {false, true}) {
        SCOPED_TRACE(destroy ? "destroy" : "stop");
        AudioIOProcs procs;
        Gate gate;
        const auto proc = *procs.create(deck, &Gate::proc, &gate);
        procs.start(deck, proc);
        OneFrame frame;
        // deliver runs on its own thread and blocks inside Gate::proc; the loop below waits until
        // the call has entered before the owner acts.
        std::thread device([&] { procs.deliver(deck, frame.list, {}); });
        while (!gate.inside)
            std::this_thread::yield();

        std::atomic<bool> returned{false};
        std::thread owner([&] {
            destroy ? procs.destroy(deck, proc) : procs.stop(deck, proc);
            returned = true;
        });
        // Gives the owner thread time to return early. If stop or destroy did not wait for the
        // call, returned would already be true here. The yield count only makes an early return
        // likely to show; it does not force one.
        for (int i = 0; i < 1000; ++i)
            std::this_thread::yield();
        EXPECT_FALSE(returned) << "returned while the call still ran";
        gate.release = true;
        // Joining owner first cannot hang, because release lets the call end, and stop or destroy
        // returns after that.
        owner.join();
        device.join();
        EXPECT_TRUE(returned);
    }
}

// Two devices deliver without pause while their owner creates, starts, stops and destroys
// procedures, so entries change hands between the devices under running deliveries. A call still
// running or begun after stop() or destroy() returned, a call with the other device's input, or a
// device switched off while a call of it still runs would each be counted.
TEST(AudioIOProcs, DeliveriesRacingStopAndDestroyNeverCallAfterwards) {
    // Maps deck to index 0 and mic to 1 for the per-device counters.
    const auto slot = [](AudioObjectID device) { return device == deck ? 0 : 1; };
    // misrouted counts calls that got the other device's input; inside counts the calls under way
    // on each device at this moment.
    struct Faults {
        std::atomic<int> misrouted{0};
        std::atomic<int> inside[2] = {0, 0}; // calls under way, per device
    } faults;
    struct Probe {
        AudioObjectID device;
        Faults* faults;
        std::atomic<int> calls{0};

        // Each delivery thread sets sampleTime to its device id, so a probe called with any other
        // sampleTime received the other device's delivery. inside is raised for the length of the
        // call, so the owner and the stop hook can tell whether a call is running.
        static void proc(void* context, const AudioBufferList&, const AudioTimeStamp& time) {
            auto* probe = static_cast<Probe*>(context);
            auto& inside = probe->faults->inside[probe->device == deck ? 0 : 1];
            ++inside;
            ++probe->calls;
            if (time.sampleTime != probe->device)
                ++probe->faults->misrouted;
            --inside;
        }
    };
    int switchedOffInsideCall = 0;
    // There is no start hook. The stop hook counts a switch-off that happens while a call on that
    // device is still inside a probe.
    AudioIOProcs procs({nullptr, [&](AudioObjectID device) {
                            switchedOffInsideCall += faults.inside[slot(device)] != 0 ? 1 : 0;
                        }});

    // Starts one delivery thread per device on construction; the destructor sets done and joins
    // both. threads is declared last, so done and rounds are initialized before either thread
    // reads them.
    struct Deliveries {
        AudioIOProcs& procs;
        std::atomic<bool> done{false};
        std::atomic<long> rounds[2] = {0, 0};
        std::thread threads[2] = {std::thread(&Deliveries::run, this, deck),
                                  std::thread(&Deliveries::run, this, mic)};
        void run(AudioObjectID device) {
            OneFrame frame;
            const AudioTimeStamp time{double(device), 0, true, false};
            auto& count = rounds[device == deck ? 0 : 1];
            while (!done) {
                procs.deliver(device, frame.list, time);
                ++count;
            }
        }
        /** Returns once every delivery to the device under way when called has finished. */
        void waitOut(AudioObjectID device) {
            auto& count = rounds[device == deck ? 0 : 1];
            // Waits for two more rounds. A delivery already under way when waitOut is called ends
            // with the first increment; the second increment comes from a delivery that began
            // after the call, so every earlier call has finished.
            for (const long until = count + 2; count < until;)
                std::this_thread::yield();
        }
        ~Deliveries() {
            done = true;
            for (auto& thread : threads)
                thread.join();
        }
    };
    int runningAtReturn = 0;
    int callsAfterReturn = 0;
    // A deque keeps earlier probes at their addresses as new ones are added, so a late call
    // through an old context still reaches a live Probe.
    std::deque<Probe> probes; // kept alive: a late call must be counted, not crash
    {
        Deliveries deliveries{procs};
        for (int cycle = 0; cycle < 2000; ++cycle) {
            // Cycles alternate between the devices, so an entry freed by one device can be reused
            // by the other device's procedure.
            auto& probe = probes.emplace_back(cycle % 2 == 0 ? deck : mic, &faults);
            const auto id = *procs.create(probe.device, &Probe::proc, &probe);
            ASSERT_EQ(procs.start(probe.device, id), audioNoError);
            // Waits for at least one real call, so stop or destroy races a delivery that is
            // actually calling this probe.
            while (probe.calls == 0)
                std::this_thread::yield();
            // In every four cycles, the first two stop and then destroy after waitOut; the other
            // two destroy directly.
            const bool stopFirst = cycle % 4 < 2;
            ASSERT_EQ(stopFirst ? procs.stop(probe.device, id) : procs.destroy(probe.device, id),
                      audioNoError);
            // Only this cycle's probe is started on the device, so any call still inside at this
            // moment is one that stop or destroy did not wait for.
            runningAtReturn += faults.inside[slot(probe.device)] != 0 ? 1 : 0;
            const int calls = probe.calls;
            deliveries.waitOut(probe.device);
            // Calls counted between the return and waitOut were made after stop or destroy had
            // returned.
            callsAfterReturn += probe.calls - calls;
            if (stopFirst)
                procs.destroy(probe.device, id);
        }
    }
    EXPECT_EQ(runningAtReturn, 0);
    EXPECT_EQ(callsAfterReturn, 0);
    EXPECT_EQ(faults.misrouted, 0);
    EXPECT_EQ(switchedOffInsideCall, 0);
    // Every procedure has been destroyed: the stop-first ones explicitly, after waitOut.
    EXPECT_EQ(procs.size(), 0u);
}
