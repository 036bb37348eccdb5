// The model's playback with its real player: a take goes through the sound server and the deck's
// meter follows it to the end.

#include "model/adapters/SystemPlayerFactory.h"

#include "fixtures/AudioFiles.h"
#include "fixtures/PulseTestServer.h"
#include "fixtures/SinkMonitor.h"
#include "fixtures/TestEnvironment.h"
#include "fixtures/model/ModelRig.h"
#include "model/AppModel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

using namespace tolvane;
using namespace tolvane::test;

TEST(PlaybackOnTheSoundServer, PlaysATakeAudiblyWithTheDecksMeterToItsEnd) {
    PULSE_TEST_SERVER_OR_SKIP(server);
    SinkMonitor monitor(server.address());
    ModelRig rig;
    rig.traceOn();
    auto services = rig.services();
    services.players = std::make_shared<SystemPlayerFactory>();
    const auto model = AppModel::make(std::move(services), rig.executor, rig.executor);

    Take take;
    take.url = freshFolder() / "take.caf";
    writeAudio(take.url, tone(2, 48000, 48000, 1000, 0.5f), 48000, AudioFormat::caf24);
    model->play(take);
    ASSERT_TRUE(model->playing()) << model->errorMessage().value_or("");
    EXPECT_EQ(model->playbackLength(), 1.0);

    // The executor's virtual time keeps pace with the real time the sound server plays in.
    float loudest = -60;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (model->playing() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(33));
        rig.executor.advance(1.0 / 30);
        loudest = std::max(loudest, model->playbackLevels().left);
    }
    EXPECT_EQ(model->playing(), std::nullopt) << "the end was never reached";
    EXPECT_NEAR(loudest, -6.02, 0.05);
    EXPECT_NEAR(model->playbackPosition(), 1.0, 0.1);
    EXPECT_NEAR(monitor.peak(), 0.5, 0.05);
    const auto& lines = rig.traceSink->systemLogEntries;
    EXPECT_EQ(std::count_if(
                  lines.begin(), lines.end(),
                  [](const std::string& line) { return line.starts_with("playback: reached the end at "); }),
              1);
}
