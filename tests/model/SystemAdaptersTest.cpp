// The model's real adapters over the core, on the simulated audio system: each must reach the core
// piece it stands for, on the executor it was given.

#include "model/adapters/SystemCaptureFactory.h"
#include "model/adapters/SystemHardwareWatcher.h"
#include "model/adapters/SystemVolumeInfo.h"

#include "capture/CaptureError.h"
#include "fixtures/TestEnvironment.h"
#include "platform/audio/sim/SimAudioSystem.h"
#include "support/ManualExecutor.h"

#include <gtest/gtest.h>

using namespace tolvane;

namespace {

// Builds a simulated USB device whose name is derived from its uid, so "usb-1" gives "Mixer
// usb-1", with one group of 4 channels of line type and a rate of 48000 unless given.
SimAudioDevice usbMixer(const std::string& uid, double rate = 48000) {
    return {uid, "Mixer " + uid, AudioTransportType::usb, {{4, AudioTerminalType::line}}, {}, rate, true};
}

struct SystemAdaptersTest : testing::Test {
    SimAudioSystem sim;
    // Declared after `sim`, so it is built after the simulated system and destroyed before it.
    ScopedAudioSystem scope{sim};
    // Runs queued work only when the test drains it, which is what lets a test see that nothing
    // has happened yet.
    ManualExecutor executor;
};

} // namespace

TEST_F(SystemAdaptersTest, HardwareWatchCallsBackOnTheExecutorWhileItLives) {
    SystemHardwareWatcher watcher(executor);
    int changes = 0;
    auto watch = watcher.watch([&] { ++changes; });
    sim.addDevice(usbMixer("usb-1"));
    // The change is queued on the executor, not called back on the simulator's call.
    EXPECT_EQ(changes, 0);
    executor.drain();
    EXPECT_EQ(changes, 1);

    // Dropping the returned watch ends the subscription, so the second device counts no change.
    watch.reset();
    sim.addDevice(usbMixer("usb-2"));
    executor.drain();
    EXPECT_EQ(changes, 1);
}

TEST_F(SystemAdaptersTest, CapturesOpenDevicesDirectlyAndAsSources) {
    sim.addDevice(usbMixer("usb", 44100));
    SystemCaptureFactory factory(executor);

    const auto device = factory.openDevice("usb", std::vector<int>{3, 4}, std::nullopt, TakeFormat::caf);
    const auto source = factory.openSource(SourceRef::device("usb"), std::nullopt, std::nullopt, std::nullopt,
                                           TakeFormat::caf);
    // Both ways of opening must report the device's 44100 rather than the helper's default of
    // 48000.
    for (AudioCapture* capture : {device.get(), source.get()}) {
        EXPECT_EQ(capture->device().uid, "usb");
        EXPECT_EQ(capture->sampleRate(), 44100);
        capture->start();
        EXPECT_EQ(capture->stop().sampleRate, 44100);
    }
    // An unknown uid and an app source both fail with a CaptureError instead of returning an empty
    // capture.
    EXPECT_THROW(factory.openDevice("gone", std::nullopt, std::nullopt, TakeFormat::caf), CaptureError);
    EXPECT_THROW(factory.openSource(SourceRef::app("org.mixxx.Mixxx"), std::nullopt, std::nullopt,
                                    std::nullopt, TakeFormat::caf),
                 CaptureError);
}

TEST(SystemVolumeInfoTest, ReadsTheMachinesFileSystems) {
    SystemVolumeInfo volumes;
    const auto folder = test::freshFolder();
    const auto capacity = volumes.capacity(folder);
    ASSERT_TRUE(capacity);
    EXPECT_EQ(capacity->importantUsage, std::nullopt) << "Linux has no purgeable space";
    ASSERT_TRUE(capacity->available);
    EXPECT_GT(*capacity->available, 0);
    EXPECT_EQ(volumes.capacity(folder / "absent"), std::nullopt);
    EXPECT_TRUE(volumes.exists(folder));
    EXPECT_FALSE(volumes.exists(folder / "absent"));
    // For a path under /mnt whose drive is absent, the result is the name of the folder right
    // below /mnt.
    EXPECT_EQ(volumes.missingVolume("/mnt/tolvane-no-such-drive/Tolvane"), "tolvane-no-such-drive");
    EXPECT_EQ(volumes.missingVolume(folder), std::nullopt);
}
