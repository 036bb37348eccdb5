// A new user's setup from end to end, in the application put together with its running services
// on a simulated machine: the Setup window from the picker through the cables to the listen stage,
// whose detection finds the controller, and on to a locked level once a track plays.

#include "fixtures/Eventually.h"
#include "fixtures/model/FakePrompts.h"
#include "model/adapters/RunningServices.h"
#include "platform/audio/sim/SimAudioBuffers.h"
#include "platform/audio/sim/SimAudioSystem.h"
#include "ui/controls/FaceplateGrain.h"
#include "ui/fixtures/Pointer.h"
#include "ui/guide/GuideRig.h"
#include "ui/guide/GuideView.h"
#include "ui/guide/LevelPanel.h"
#include "ui/guide/ListenPanel.h"
#include "ui/guide/PanelKey.h"
#include "ui/guide/PlugPanel.h"
#include "ui/guide/RigPicker.h"
#include "ui/platform/QtExecutor.h"
#include "ui/shell/ApplicationShell.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <numbers>

namespace tolvane {
namespace {

/**
    A controller on the simulated machine whose output the test feeds as wall time passes: a tone
    peaking at `level` dB, a hair lower every other fifth of a second, as music moves.
*/
struct PlayingController {
    // Member order matters here: `scope` is built after `sim` and destroyed before it, so it never
    // outlives the system it holds.
    SimAudioSystem sim;
    ScopedAudioSystem scope{sim};
    // The device's id is the one the test later expects detection to select, and its rate of 48000
    // and its two channels match what `deliver` writes.
    AudioObjectID device = sim.addDevice(
        {"usb-ddj", "DDJ-400", AudioTransportType::usb, {{2, AudioTerminalType::line}}, {}, 48000, true});
    // Peak level in dB; -120 gives an amplitude of 1e-6, next to silence, until the test raises it
    // to -20 and then to -8.
    float level = -120;
    // Frames delivered so far, which is also the sample time of the next block.
    std::uint64_t frames = 0;
    std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();

    // Catches the output up with wall time since `start` in whole 10 ms blocks of 480 frames.
    // After 0.25 s, `due` is 12000 frames, so 25 blocks go out. A partial block waits for the next
    // call.
    void feed() {
        const double elapsed =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        const auto due = static_cast<std::uint64_t>(elapsed * 48000);
        while (frames + 480 <= due)
            deliver(480);
    }

    void deliver(std::size_t count) {
        SimAudioBuffers buffers({2}, count);
        // 9600 frames is a fifth of a second at 48 kHz, and odd fifths play 0.4 dB lower. Blocks
        // start at multiples of 480, and 9600 is 20 of them, so a block never straddles two
        // fifths.
        const bool lower = (frames / 9600) % 2 == 1;
        // Converts dB to amplitude: -8 dB gives about 0.398, and the lower fifth at -8.4 dB gives
        // about 0.380.
        const float peak = std::pow(10.f, (level - (lower ? 0.4f : 0.f)) / 20);
        for (std::size_t frame = 0; frame < count; ++frame) {
            // A 1 kHz sine, 48 samples a cycle. The phase comes from the absolute frame index, so
            // consecutive blocks join without a jump.
            const double phase = 2 * std::numbers::pi * 1000 * double(frames + frame) / 48000;
            for (std::size_t channel = 0; channel < 2; ++channel)
                buffers.sample(0, frame, channel) = peak * float(std::sin(phase));
        }
        AudioTimeStamp stamp;
        stamp.sampleTime = double(frames);
        stamp.sampleTimeValid = true;
        // The stamp is taken before `frames` advances, so it carries the sample time of this
        // block's first frame.
        frames += count;
        sim.deliver(device, buffers.list(), stamp);
    }
};

TEST(GuideInApplication, ANewUserSetsUpFromThePickerToALockedLevel) {
    FaceplateGrain::fixSeed(test::GuideRig::grainSeed);
    PlayingController controller;
    QtExecutor executor;
    ApplicationShell shell(
        executor, SystemClock::shared(),
        RunningServices::make(executor, SystemClock::shared(), std::make_shared<test::FakePrompts>()));
    AppModel& model = shell.model();
    ASSERT_FALSE(model.didSetup()) << "a first run";
    // The launch check runs before the setup command, and the command opens the window the test
    // then finds under the key "guide".
    shell.launchCheck();
    shell.perform(MenuCommands::Command::setup);
    auto* guide = dynamic_cast<GuideView*>(shell.windows().window("guide"));
    ASSERT_NE(guide, nullptr);
    EXPECT_EQ(guide->windowTitle(), "Setup");

    // Each poll feeds any due audio, runs pending events and deletes widgets queued for deletion,
    // so a panel replaced by a stage change is gone before `holds` looks.
    const auto running = [&](auto holds, double seconds = 30) {
        return test::eventually(
            [&] {
                controller.feed();
                QCoreApplication::processEvents();
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                return holds();
            },
            seconds);
    };

    for (RigTile* tile : guide->picker()->tiles())
        if (tile->rig().id == "controller-mac")
            test::click(*tile);
    ASSERT_TRUE(running([&] { return guide->plugPanel() != nullptr; }));
    // Presses PLUGGED IN until the plug panel goes away, giving up after eight presses. An
    // always-true check still gives one pass of feeding and events between presses.
    for (int cable = 0; guide->plugPanel() && cable < 8; ++cable) {
        test::click(*guide->plugPanel()->key());
        ASSERT_TRUE(running([] { return true; }));
    }
    ASSERT_NE(guide->listenPanel(), nullptr);

    // Waits until a source is selected and detection has finished; on failure the model's error
    // message explains why.
    ASSERT_TRUE(running([&] { return model.selected().has_value() && !model.detecting(); }))
        << model.errorMessage().value_or("");
    EXPECT_EQ(*model.selected(), SourceRef::device("usb-ddj"));
    EXPECT_GE(model.meterUsers(), 1);

    // At -20 dB the guide moves past the listen stage, and at -8 dB the level coach locks.
    controller.level = -20;
    ASSERT_TRUE(running([&] { return guide->levelPanel() != nullptr; }))
        << "the track is heard and the guide moves on";
    controller.level = -8;
    ASSERT_TRUE(running([&] { return guide->levelPanel()->coach().locked(); }));
    EXPECT_EQ(guide->levelPanel()->content().headline, "LEVEL LOCKED");

    test::click(*guide->levelPanel()->finishKey());
    ASSERT_TRUE(running([&] { return shell.windows().window("guide") == nullptr; }))
        << "the Setup window closes";
    EXPECT_TRUE(model.didSetup());
    EXPECT_TRUE(model.selectionIsManual());
}

} // namespace
} // namespace tolvane
