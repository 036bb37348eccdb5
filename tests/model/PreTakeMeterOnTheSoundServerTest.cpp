// The model's pre-take meter with its real catalogue, captures and hardware watch on a private sound
// server: the mixer it listens to is unplugged and plugged in again.

#include "model/AppModel.h"

#include "fixtures/PulseTestServer.h"
#include "fixtures/TonePlayer.h"
#include "fixtures/model/ModelRig.h"
#include "model/adapters/SystemAudioCatalogue.h"
#include "model/adapters/SystemCaptureFactory.h"
#include "model/adapters/SystemHardwareWatcher.h"
#include "platform/audio/pulse/PulseAudioSystem.h"
#include "sources/AudioHardware.h"
#include "support/Decibels.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

using namespace tolvane;
using namespace tolvane::test;

namespace {

constexpr const char* mixer = "test_usb_mixer";

/**
    Whether `holds()` comes true within half a minute while the model's executor keeps pace with the real
    time the sound server plays in: the meter's ticks, the listening pass and the server's reports
    all run on it.
*/
bool runUntil(ManualExecutor& executor, const std::function<bool()>& holds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!holds()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(33));
        executor.advance(1.0 / 30);
    }
    return true;
}

/** The tone of 0.5 played into the mixer reads about -6 dB; silence falls to the floor. */
bool hearsTheTone(const AppModel& model) {
    return model.levels().left > decibels(0.25f);
}

} // namespace

TEST(PreTakeMeterOnTheSoundServer, ListensAgainWhenTheChosenMixerIsPluggedBackIn) {
    PULSE_TEST_SERVER_OR_SKIP(server);
    PulseAudioSystem pulse(server.address());
    ScopedAudioSystem scope(pulse);
    TonePlayer player("test_mixer_feed", "org.tolvane.test.tone", "Tone", TonePlayer::Tone{1000, 0.5f, 120});

    for (const bool takeRuns : {false, true}) {
        SCOPED_TRACE(takeRuns ? "while a take runs" : "before a take");
        ModelRig rig;
        auto services = rig.services();
        services.audio = std::make_shared<SystemAudioCatalogue>();
        services.captures = std::make_shared<SystemCaptureFactory>(rig.executor);
        services.hardware = std::make_shared<SystemHardwareWatcher>(rig.executor);
        if (takeRuns)
            rig.recorder->start(SourceRef::device(mixer), std::nullopt, TakeFormat::caf, std::nullopt);
        const auto model = AppModel::make(std::move(services), rig.executor, rig.executor);
        model->setAccessDecided(true);
        model->start();
        model->selectSource(SourceRef::device(mixer), true);
        model->retainMeter();
        ASSERT_TRUE(runUntil(rig.executor, [&] { return hearsTheTone(*model); }))
            << model->errorMessage().value_or("the meter never heard the mixer");

        server.pactl({"unload-module", "module-remap-source"});
        ASSERT_TRUE(runUntil(rig.executor, [&] {
            return !AudioHardware::device(mixer) && model->levels().left == -60 && !model->detecting();
        })) << "the mixer is unplugged";
        server.pactl({"load-module", "module-remap-source", std::string("source_name=") + mixer,
                      "master=test_mixer_feed.monitor",
                      "source_properties='device.bus=usb device.description=\"Test USB Mixer\"'"});

        ASSERT_TRUE(runUntil(rig.executor, [&] { return hearsTheTone(*model); }))
            << "the meter does not listen to the mixer that came back";
        EXPECT_EQ(model->selected(), SourceRef::device(mixer));
        model->releaseMeter();
    }
}
