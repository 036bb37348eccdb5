/*
 * Checks that a model playing a take publishes it as an MPRIS player on a private session bus and
 * obeys the commands the desktop sends back. DesktopPlayback builds a ModelRig on virtual time, a
 * now-playing adapter held apart from the model, and a model whose players are simulated. Each
 * command goes through the client with pump, which drains the rig's executor so the work the
 * command queues is run. The tests skip when no private bus or MPRIS client is available. Further
 * cases cover artwork that does not decode and playback with no session bus.
 */
#include "model/adapters/MprisNowPlaying.h"

#include "fixtures/AudioFiles.h"
#include "fixtures/MprisClient.h"
#include "fixtures/PrivateBus.h"
#include "fixtures/ScopedVariable.h"
#include "fixtures/TestEnvironment.h"
#include "fixtures/TinyPng.h"
#include "fixtures/model/ModelRig.h"
#include "fixtures/model/SimulatedPlayerFactory.h"
#include "model/AppModel.h"
#include "platform/desktop/FileUri.h"
#include "support/FileIO.h"

#include <gtest/gtest.h>

using namespace tolvane;
using namespace tolvane::test;

namespace {

constexpr double rate = 48000;
// The MPRIS player interface whose properties, such as PlaybackStatus, are read through the
// client.
constexpr const char* player = "org.mpris.MediaPlayer2.Player";

/** A model on virtual time whose takes play on the simulated player and show on the session bus. */
struct DesktopPlayback {
    ModelRig rig;
    // The adapter writes the artwork under this folder as now-playing.png, where the tests look
    // for it.
    std::filesystem::path cache = freshFolder("cache") / "Tolvane";
    // Held here too, as the application holds its services: the desktop's player may outlive the model.
    std::shared_ptr<MprisNowPlaying> nowPlaying =
        std::make_shared<MprisNowPlaying>(rig.executor, rig.executor, cache);
    // Members are initialised in declaration order, so rig and nowPlaying exist before this lambda
    // runs. The icon is set before the model is made because the published artwork must equal
    // these bytes.
    std::shared_ptr<AppModel> model = [this] {
        rig.app->icon = tinyPng();
        auto services = rig.services();
        services.players = std::make_shared<SimulatedPlayerFactory>(rig.executor);
        services.nowPlaying = nowPlaying;
        return AppModel::make(std::move(services), rig.executor, rig.executor);
    }();

    // Writes a real CAF file of the given length at 48000 Hz, holding a constant 0.5 on both
    // channels. The creation time of 20:05:09Z shows as 21:05 once TZ is Europe/Berlin, which is
    // one hour ahead in March.
    Take take(double seconds) {
        const auto file = freshFolder() / "mix-2026-03-04_21-05-09.caf";
        writeAudio(file, steps(rate, {{seconds, {0.5f, 0.5f}}}), rate, AudioFormat::caf24);
        Take take;
        take.url = file;
        take.created = *Iso8601::parse("2026-03-04T20:05:09Z");
        take.seconds = seconds;
        return take;
    }

    // Handed to each client call so that the work the command queues on the rig's executor runs
    // and the reply can arrive.
    std::function<void()> pump() {
        return [this] { rig.executor.drain(); };
    }
};

} // namespace

TEST(MprisNowPlaying, ShowsTheTakeOnTheDeckAndTakesTheDesktopsCommands) {
    PRIVATE_BUS_OR_SKIP(bus, PrivateBus::Kind::session);
    MPRIS_CLIENT_OR_SKIP(client);
    ScopedVariable zone("TZ", "Europe/Berlin");
    DesktopPlayback playback;
    auto& model = *playback.model;
    EXPECT_FALSE(client.playerOnBus()) << "a run that has not played shows no player";

    model.play(playback.take(4.0));
    EXPECT_TRUE(client.playerOnBus());
    EXPECT_EQ(client.text(player, "PlaybackStatus"), "Playing");
    const auto shown = client.metadata();
    EXPECT_EQ(shown.title, "Mix, 4 Mar 2026, 21:05");
    EXPECT_EQ(shown.artists, std::vector<std::string>{"Tolvane"});
    EXPECT_EQ(shown.album, "Tolvane");
    // MPRIS lengths are in microseconds: 4.0 s gives 4'000'000.
    EXPECT_EQ(shown.length, 4'000'000);
    const auto art = playback.cache / "now-playing.png";
    EXPECT_EQ(shown.artUrl, FileUri::of(art));
    const auto icon = tinyPng();
    EXPECT_EQ(FileIO::readAll(art), std::string(icon.begin(), icon.end()));
    // Clears the changes recorded so far, so the next check sees only the change the pause makes.
    client.takeChanges();

    auto answer = client.call("PlayPause", {}, playback.pump());
    EXPECT_TRUE(answer.ok) << answer.error;
    EXPECT_TRUE(model.playbackPaused());
    EXPECT_EQ(client.takeChanges(), std::vector<std::string>{"PlaybackStatus"});
    EXPECT_EQ(client.text(player, "PlaybackStatus"), "Paused");

    // SetPosition must name the current track's object path. 3'000'000 µs moves the model to 3.0
    // s, and the client also receives a seek of the same value.
    answer = client.call("SetPosition", {"objpath:" + *shown.trackId, "int64:3000000"}, playback.pump());
    EXPECT_TRUE(answer.ok) << answer.error;
    EXPECT_NEAR(model.playbackPosition(), 3.0, 1e-4);
    EXPECT_EQ(client.takeSeeks(), std::vector<std::int64_t>{3'000'000});
    EXPECT_TRUE(model.playbackPaused()) << "a seek keeps the pause";

    // Seek is relative: -1'000'000 µs from 3.0 s lands on 2.0 s.
    answer = client.call("Seek", {"int64:-1000000"}, playback.pump());
    EXPECT_TRUE(answer.ok) << answer.error;
    EXPECT_NEAR(model.playbackPosition(), 2.0, 1e-4);
    EXPECT_EQ(client.position(), 2'000'000);

    answer = client.call("Play", {}, playback.pump());
    EXPECT_TRUE(answer.ok) << answer.error;
    EXPECT_FALSE(model.playbackPaused());

    answer = client.call("Stop", {}, playback.pump());
    EXPECT_TRUE(answer.ok) << answer.error;
    EXPECT_EQ(model.playing(), std::nullopt);
    EXPECT_EQ(client.text(player, "PlaybackStatus"), "Stopped");
    EXPECT_EQ(client.metadata().entries, 0u);

    // The desktop keeps its controls after the model is gone; they then fail.
    playback.model.reset();
    // The adapter is still held by DesktopPlayback, so the player stays on the bus after the model
    // is reset; its commands then fail with the D-Bus Failed error.
    answer = client.call("PlayPause", {}, playback.pump());
    EXPECT_FALSE(answer.ok);
    EXPECT_NE(answer.error.find("org.freedesktop.DBus.Error.Failed"), std::string::npos) << answer.error;
}

TEST(MprisNowPlaying, ShowsNoPictureForArtworkThatDoesNotDecode) {
    PRIVATE_BUS_OR_SKIP(bus, PrivateBus::Kind::session);
    MPRIS_CLIENT_OR_SKIP(client);
    DesktopPlayback playback;
    // These bytes are only the start of a PNG signature and do not decode. The metadata keeps its
    // title, but it has no artUrl and no file is written.
    playback.rig.app->icon = std::vector<std::uint8_t>{0x89, 'P', 'N', 'G'};
    playback.model->play(playback.take(1.0));
    const auto shown = client.metadata();
    EXPECT_TRUE(shown.title);
    EXPECT_EQ(shown.artUrl, std::nullopt);
    EXPECT_FALSE(std::filesystem::exists(playback.cache / "now-playing.png"));
}

TEST(MprisNowPlaying, PlaysOnWithoutASessionBus) {
    // The test environment leaves no session bus: the take plays, with nothing shown.
    DesktopPlayback playback;
    playback.model->play(playback.take(1.0));
    EXPECT_TRUE(playback.model->playing());
    playback.model->togglePause();
    EXPECT_TRUE(playback.model->playbackPaused());
    playback.model->stopPlayback();
    EXPECT_EQ(playback.model->playing(), std::nullopt);
}
