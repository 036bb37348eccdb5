/*
 * Checks MprisService, which offers the player on the D-Bus session bus under the MPRIS root and
 * player interfaces, publishes the track and status given to show(), and passes methods called on
 * the bus to the Commands handlers. Each test starts a private session bus and an MprisClient
 * fixture, and is skipped when either cannot be had. ServiceRig builds the service on a
 * ManualExecutor, so clock time moves only through advance() and queued work runs only through
 * drain(). Its handlers record each command and return the rig's answer. The client reads
 * properties, collects property-change and Seeked signals in the order they came, and makes method
 * calls; positions and lengths are in microseconds.
 */
#include "platform/mpris/MprisService.h"

#include "fixtures/MprisClient.h"
#include "fixtures/PrivateBus.h"
#include "support/ManualExecutor.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

using namespace tolvane;
using namespace tolvane::test;

namespace {

// Interface names that the client's property reads take.
constexpr const char* root = "org.mpris.MediaPlayer2";
constexpr const char* player = "org.mpris.MediaPlayer2.Player";

// The length of 1954.0 seconds is expected back as 1'954'000'000 microseconds in the metadata.
MprisService::Track mix() {
    return {
        "Mix, 4 Mar 2026, 21:05", {"DJ Kasia"}, "Tolvane", 1954.0, "file:///cache/Tolvane/now-playing.png"};
}

/** A service on the test's virtual time whose handlers write down what they were asked, and say `answer`. */
struct ServiceRig {
    ManualExecutor executor;
    // The one executor is passed as both arguments, so advance() and drain() drive whatever the
    // service schedules on either.
    std::unique_ptr<MprisService> service = std::make_unique<MprisService>(executor, executor);
    std::vector<std::string> asked;
    bool answer = true;

    ServiceRig() {
        MprisService::Commands commands;
        // Builds a handler for a command with no argument that records its name and returns the
        // rig's current answer, read when the handler runs.
        const auto note = [this](std::string what) {
            return [this, what] {
                asked.push_back(what);
                return answer;
            };
        };
        commands.playPause = note("playPause");
        commands.play = note("play");
        commands.pause = note("pause");
        commands.stop = note("stop");
        // std::to_string prints six decimals, which is why the cases below expect strings like
        // "setPosition 30.000000".
        commands.setPosition = [this](double seconds) {
            asked.push_back("setPosition " + std::to_string(seconds));
            return answer;
        };
        service->setCommands(std::move(commands));
    }

    // Given to client.call, which runs it while the call waits for its reply, so a queued command
    // is carried out before the answer is read.
    std::function<void()> pump() {
        return [this] { executor.drain(); };
    }
};

} // namespace

TEST(MprisService, OffersAStoppedPlayerUnderItsNameUntilItEnds) {
    PRIVATE_BUS_OR_SKIP(bus, PrivateBus::Kind::session);
    MPRIS_CLIENT_OR_SKIP(client);
    ServiceRig rig;

    EXPECT_TRUE(client.playerOnBus());
    EXPECT_EQ(client.text(root, "Identity"), "Tolvane");
    for (const char* property : {"CanQuit", "CanRaise", "HasTrackList"})
        EXPECT_FALSE(client.flag(root, property)) << property;
    EXPECT_EQ(client.text(player, "PlaybackStatus"), "Stopped");
    // Nothing has been shown yet, so the metadata map has no entries.
    EXPECT_EQ(client.metadata().entries, 0u);
    for (const char* property : {"CanPlay", "CanPause", "CanSeek", "CanGoNext", "CanGoPrevious"})
        EXPECT_FALSE(client.flag(player, property)) << property;
    EXPECT_TRUE(client.flag(player, "CanControl"));
    for (const char* property : {"Rate", "MinimumRate", "MaximumRate", "Volume"})
        EXPECT_EQ(client.number(player, property), 1.0) << property;

    // Destroying the service gives up its bus name.
    rig.service.reset();
    EXPECT_FALSE(client.playerOnBus());
}

TEST(MprisService, ShowsTheTrackAndAnnouncesWhatChanged) {
    PRIVATE_BUS_OR_SKIP(bus, PrivateBus::Kind::session);
    MPRIS_CLIENT_OR_SKIP(client);
    ServiceRig rig;

    rig.service->show(mix(), MprisService::Status::playing, 10.0);
    // The first show announces the metadata, the status and the three flags that depend on having
    // a track, in that order.
    EXPECT_EQ(client.takeChanges(),
              (std::vector<std::string>{"Metadata", "PlaybackStatus", "CanPlay", "CanPause", "CanSeek"}));
    const auto shown = client.metadata();
    // Track ids count up with each take: this is the first.
    EXPECT_EQ(shown.trackId, "/app/tolvane/take/1");
    EXPECT_EQ(shown.title, "Mix, 4 Mar 2026, 21:05");
    EXPECT_EQ(shown.artists, std::vector<std::string>{"DJ Kasia"});
    EXPECT_EQ(shown.album, "Tolvane");
    EXPECT_EQ(shown.length, 1'954'000'000);
    EXPECT_EQ(shown.artUrl, "file:///cache/Tolvane/now-playing.png");
    EXPECT_EQ(client.text(player, "PlaybackStatus"), "Playing");
    EXPECT_TRUE(client.flag(player, "CanSeek"));

    // The desktop counts the position on from the time shown, and it stands while paused.
    EXPECT_EQ(client.position(), 10'000'000);
    rig.executor.advance(2.5);
    EXPECT_EQ(client.position(), 12'500'000);
    // The same track shown paused changes only the status, and the position then stands still
    // however far the clock goes.
    rig.service->show(mix(), MprisService::Status::paused, 12.5);
    EXPECT_EQ(client.takeChanges(), std::vector<std::string>{"PlaybackStatus"});
    rig.executor.advance(60);
    EXPECT_EQ(client.position(), 12'500'000);

    rig.service->clear();
    // Clearing announces the status last, unlike the first show.
    EXPECT_EQ(client.takeChanges(),
              (std::vector<std::string>{"Metadata", "CanPlay", "CanPause", "CanSeek", "PlaybackStatus"}));
    EXPECT_EQ(client.text(player, "PlaybackStatus"), "Stopped");
    EXPECT_EQ(client.metadata().entries, 0u);
    EXPECT_EQ(client.position(), 0);

    rig.service->show(mix(), MprisService::Status::playing, 0);
    client.takeChanges();
    EXPECT_EQ(client.metadata().trackId, "/app/tolvane/take/2")
        << "a track shown again after clearing is new";
}

TEST(MprisService, SaysSeekedOnlyWhenTheTimeJumps) {
    PRIVATE_BUS_OR_SKIP(bus, PrivateBus::Kind::session);
    MPRIS_CLIENT_OR_SKIP(client);
    ServiceRig rig;
    rig.service->show(mix(), MprisService::Status::playing, 10.0);
    ASSERT_TRUE(client.takeSeeks().empty()) << "a new track starts where it starts";

    struct Step {
        double advance;
        MprisService::Status status;
        double elapsed;
        std::vector<std::int64_t> seeked;
    };
    // Traced from the show at 10.0: two seconds on, the count is at 12.0, so 12.1 paused is no
    // jump. Paused, it stays at 12.1 over five seconds, so resuming at 12.1 is none either. One
    // second later the count is 13.1, and 600 is a jump reported as 600'000'000 µs. 601 one second
    // on agrees, and the count then stands at 601 while paused, so 30 is a jump.
    const Step steps[] = {
        {2.0, MprisService::Status::paused, 12.1, {}},              // paused where the count had got to
        {5.0, MprisService::Status::playing, 12.1, {}},             // resumed where it stood
        {1.0, MprisService::Status::playing, 600.0, {600'000'000}}, // moved while playing
        {1.0, MprisService::Status::paused, 601.0, {}},
        {1.0, MprisService::Status::paused, 30.0, {30'000'000}}, // moved while paused
    };
    for (const auto& step : steps) {
        rig.executor.advance(step.advance);
        rig.service->show(mix(), step.status, step.elapsed);
        EXPECT_EQ(client.takeSeeks(), step.seeked) << "at " << step.elapsed;
    }
}

TEST(MprisService, CarriesCommandsOutOnTheExecutor) {
    PRIVATE_BUS_OR_SKIP(bus, PrivateBus::Kind::session);
    MPRIS_CLIENT_OR_SKIP(client);
    ServiceRig rig;
    rig.service->show(mix(), MprisService::Status::playing, 12.0);

    struct Case {
        const char* method;
        std::vector<std::string> arguments;
        std::vector<std::string> asked;
    };
    // The show above left the position at 12 seconds, so Seek by +5 s asks for 17, and Seek by -20
    // s would give -8 and is held at 0. SetPosition's 30'000'000 µs is 30 seconds.
    const Case cases[] = {
        {"PlayPause", {}, {"playPause"}},
        {"Play", {}, {"play"}},
        {"Pause", {}, {"pause"}},
        {"Stop", {}, {"stop"}},
        {"SetPosition", {"objpath:/app/tolvane/take/1", "int64:30000000"}, {"setPosition 30.000000"}},
        {"Seek", {"int64:5000000"}, {"setPosition 17.000000"}},
        {"Seek", {"int64:-20000000"}, {"setPosition 0.000000"}},
        // What the properties say the player cannot do is answered and does nothing.
        {"Next", {}, {}},
        {"Previous", {}, {}},
        // A position for another track is stale, and one outside the track is ignored.
        {"SetPosition", {"objpath:/app/tolvane/take/7", "int64:30000000"}, {}},
        {"SetPosition", {"objpath:/app/tolvane/take/1", "int64:-1"}, {}},
        {"SetPosition", {"objpath:/app/tolvane/take/1", "int64:1954000001"}, {}},
    };
    for (const auto& c : cases) {
        // Cleared each time, so each case sees only what its own call asked.
        rig.asked.clear();
        const auto answer = client.call(c.method, c.arguments, rig.pump());
        EXPECT_TRUE(answer.ok) << c.method << ": " << answer.error;
        EXPECT_EQ(rig.asked, c.asked) << c.method;
    }
}

TEST(MprisService, RefusalsAndEndsReachTheCallerAsErrors) {
    PRIVATE_BUS_OR_SKIP(bus, PrivateBus::Kind::session);
    MPRIS_CLIENT_OR_SKIP(client);
    ServiceRig rig;

    // Every handler now refuses, and the refusal comes back as a Failed error after the handler
    // has run.
    rig.answer = false;
    auto answer = client.call("PlayPause", {}, rig.pump());
    EXPECT_FALSE(answer.ok);
    EXPECT_NE(answer.error.find("org.freedesktop.DBus.Error.Failed"), std::string::npos) << answer.error;
    EXPECT_EQ(rig.asked, std::vector<std::string>{"playPause"});

    // OpenUri has no handler and is answered as not supported without asking anything.
    answer = client.call("OpenUri", {"string:file:///home/dj/Music/mix.caf"}, rig.pump());
    EXPECT_FALSE(answer.ok);
    EXPECT_NE(answer.error.find("org.freedesktop.DBus.Error.NotSupported"), std::string::npos)
        << answer.error;

    // A command still waiting for the executor when the service ends gets the bus's error, not silence.
    answer = client.call("Stop", {}, [&] {
        // The service is destroyed only once the Stop is queued, so the call is still waiting when
        // it ends; draining afterwards shows that the queued Stop never reaches its handler.
        if (rig.executor.queued() > 0)
            rig.service.reset();
    });
    EXPECT_FALSE(answer.ok);
    rig.executor.drain();
    EXPECT_EQ(rig.asked, std::vector<std::string>{"playPause"});
}

TEST(MprisService, IsUnavailableWithoutASessionBus) {
    // The test environment leaves no session bus.
    ManualExecutor executor;
    // Only the tests above set up a private bus; without one the constructor throws Unavailable.
    EXPECT_THROW(MprisService(executor, executor), MprisService::Unavailable);
}
