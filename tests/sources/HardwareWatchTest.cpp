/*
 * Tests HardwareWatch, which listens for changes to the audio device list and posts its callback
 * on an executor. ManualExecutor holds posted work until drain is called. This shows that
 * callbacks never run on the notifying side, that work queued before the watch ends is dropped,
 * and that a refused listener leaves the watch silent.
 */
#include "sources/HardwareWatch.h"

#include "platform/audio/sim/SimAudioSystem.h"
#include "support/ManualExecutor.h"

#include <gtest/gtest.h>

#include <memory>

using namespace tolvane;

namespace {

SimAudioDevice usbMixer(const std::string& uid) {
    return {uid, "Mixer", AudioTransportType::usb, {{2, AudioTerminalType::line}}, {}, 48000, true};
}

struct HardwareWatchTest : testing::Test {
    SimAudioSystem sim;
    ScopedAudioSystem scope{sim};
    ManualExecutor main;
    int changes = 0;
    // Declared last, so the watch is destroyed before the executor and the simulated system it
    // uses.
    std::unique_ptr<HardwareWatch> watch = std::make_unique<HardwareWatch>(main, [this] { ++changes; });
};

} // namespace

TEST_F(HardwareWatchTest, CallsBackOnTheExecutorOncePerChangeOfTheDeviceList) {
    const auto mixer = sim.addDevice(usbMixer("usb-1"));
    EXPECT_EQ(changes, 0) << "only on the executor";
    main.drain();
    EXPECT_EQ(changes, 1);

    // Changing a device property does not count as a change of the device list.
    sim.setNominalSampleRate(mixer, 44100); // not a change of the list
    main.drain();
    EXPECT_EQ(changes, 1);

    sim.removeDevice(mixer);
    sim.addDevice(usbMixer("usb-2"));
    main.drain();
    // A removal and an addition are two changes, so the count goes from 1 to 3.
    EXPECT_EQ(changes, 3);
}

TEST_F(HardwareWatchTest, NeverCallsBackOnceItHasEnded) {
    sim.addDevice(usbMixer("usb-1")); // queued on the executor, not yet run
    // The callback for usb-1 is still queued when the watch is destroyed.
    watch.reset();
    sim.addDevice(usbMixer("usb-2"));
    main.drain();
    EXPECT_EQ(changes, 0);
    // Ending the watch also unregisters its listener from the system.
    EXPECT_EQ(sim.listenerCount(), 0u);
}

TEST(HardwareWatch, StaysSilentWhenTheAudioSystemRefusesTheListener) {
    SimAudioSystem sim;
    ScopedAudioSystem scope(sim);
    ManualExecutor main;
    sim.fail(SimCall::addPropertyListener);
    int changes = 0;
    HardwareWatch watch(main, [&] { ++changes; });
    // Failures are cleared only after construction, and the watch still reports nothing later, so
    // it does not retry registration.
    sim.clearFailures();
    sim.addDevice(usbMixer("usb-1"));
    main.drain();
    EXPECT_EQ(changes, 0);
}
