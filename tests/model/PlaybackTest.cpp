/*
 * Tests the model's playback deck by playing takes and advancing the rig's virtual clock. A take
 * is either a real audio file written to a fresh folder and decoded by a SimulatedPlayerFactory on
 * the rig's manual executor, or a path that only the fake player factory knows, with its behaviour
 * set per file. Each test plays a take, then ticks, pauses, seeks or stops it. It then checks
 * position, pause state, meter levels and history, trace lines and what the now-playing center
 * received. Expected positions rely on ticks of a thirtieth of a second, so 15 ticks reach exactly
 * 0.5 s.
 */
#include "model/AppModel.h"

#include "fixtures/AudioFiles.h"
#include "fixtures/ScopedVariable.h"
#include "fixtures/TestEnvironment.h"
#include "fixtures/model/ModelJobs.h"
#include "fixtures/model/ModelRig.h"
#include "fixtures/model/SimulatedPlayerFactory.h"
#include "fixtures/model/SourceRecords.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

using namespace tolvane;
using namespace tolvane::test;

namespace {

// One tick of the virtual clock, thirty to a second: 15 ticks are 0.5 s of playback and 30 ticks
// are 1 s.
constexpr double tick = 1.0 / 30;
// Sample rate of generated takes; it also divides the frame count to give take.seconds, so 96000
// frames make 2.0 s.
constexpr double rate = 48000;

// Linear amplitude to decibels, matching the model's readings: db(0.5) is about -6.02 and db(0.25)
// about -12.04. Zero would give negative infinity, so the tests only pass positive levels.
float db(float level) {
    return 20 * std::log10(level);
}

/** A take file of `signal` written as the recorder writes them, listed as the takes page lists it. */
Take generatedTake(const std::string& name, const Signal& signal) {
    const auto file = freshFolder() / name;
    writeAudio(file, signal, rate, AudioFormat::caf24);
    Take take;
    take.url = file;
    // A fixed creation instant; the now-playing test derives its title and release date from it,
    // so changing it changes those expectations.
    take.created = *Iso8601::parse("2026-03-04T20:05:09Z");
    // The byte count is read from disk after writeAudio, so the file must be written before this
    // line.
    take.bytes = static_cast<std::int64_t>(std::filesystem::file_size(file));
    // Length is the first channel's frame count over the rate, and the channel count is the number
    // of sample vectors in signal.
    take.seconds = static_cast<double>(signal.front().size()) / rate;
    take.sampleRate = rate;
    take.channels = static_cast<std::int64_t>(signal.size());
    return take;
}

/** A take whose file only the fake player factory knows. */
Take arrangedTake(ModelRig& rig, const std::string& path, FakePlayerFactory::File file = {}) {
    // Registers the file's behaviour under this path, where the fake factory finds it when the
    // model opens the take; called without a file, it registers a default-constructed File.
    rig.players->files[path] = file;
    Take take;
    take.url = path;
    // The take's length is copied from the arranged file's duration, so the two agree.
    take.seconds = file.duration;
    return take;
}

/** A model whose players decode real files on the rig's virtual clock. */
struct SimulatedPlayback {
    ModelRig rig;
    // Initialised by a lambda that reads rig, which works because rig is declared first and so is
    // built before this member; the executor is passed for both executor parameters of make.
    std::shared_ptr<AppModel> model = [this] {
        auto services = rig.services();
        services.players = std::make_shared<SimulatedPlayerFactory>(rig.executor);
        return AppModel::make(std::move(services), rig.executor, rig.executor);
    }();

    // Advances the clock one tick at a time, count times; 30 calls make one second of playback.
    void ticks(int count) {
        for (int i = 0; i < count; ++i)
            rig.executor.advance(tick);
    }
};

} // namespace

// A 2 s stereo take starts at position 0, schedules the playback timer and traces one start line
// with the file name and length. After 15 ticks (0.5 s), the deck shows the playback meters
// themselves, which is checked by comparing addresses rather than values.
TEST(Playback, PlaysATakeOnTheDeckFromItsStart) {
    SimulatedPlayback playback;
    auto& model = *playback.model;
    playback.rig.traceOn();
    const auto take = generatedTake("mix-2026-03-04_21-05-09.caf", steps(rate, {{2.0, {0.5f, 0.25f}}}));

    model.play(take);
    EXPECT_EQ(model.playing(), take);
    ASSERT_NE(model.player(), nullptr);
    EXPECT_TRUE(model.player()->isPlaying());
    EXPECT_EQ(model.playbackLength(), 2.0);
    EXPECT_EQ(model.playbackPosition(), 0);
    EXPECT_FALSE(model.playbackPaused());
    EXPECT_TRUE(model.playbackTimer().scheduled());
    EXPECT_EQ(tracedStarting(playback.rig, "playback: started"),
              std::vector<std::string>{"playback: started mix-2026-03-04_21-05-09.caf, 2.0 s"});

    // 15 ticks × 1/30 s = 0.5 s.
    playback.ticks(15);
    EXPECT_NEAR(model.playbackPosition(), 0.5, 1e-3);
    EXPECT_EQ(&model.deckLevels(), &model.playbackLevels());
    EXPECT_EQ(&model.deckHistory(), &model.playbackHistory());
}

// Playing the take already on the deck toggles pause instead of reopening it. Position, levels and
// history stay frozen through 60 paused ticks, and resuming from 0.5 s for 15 ticks reaches 1.0 s.
TEST(Playback, PlayOnTheTakeOnTheDeckPausesAndResumesWithoutRestarting) {
    SimulatedPlayback playback;
    auto& model = *playback.model;
    const auto take = generatedTake("take.caf", steps(rate, {{3.0, {0.5f, 0.5f}}}));
    model.play(take);
    playback.ticks(15);

    model.play(take);
    EXPECT_TRUE(model.playbackPaused());
    const double pausedAt = model.playbackPosition();
    EXPECT_NEAR(pausedAt, 0.5, 1e-3);
    const auto levels = model.playbackLevels();
    const auto history = model.playbackHistory();
    playback.ticks(60);
    EXPECT_EQ(model.playing(), take) << "the tick ended a paused take";
    EXPECT_EQ(model.playbackPosition(), pausedAt);
    EXPECT_EQ(model.playbackLevels(), levels) << "levels moved while paused";
    EXPECT_EQ(model.playbackHistory(), history) << "history moved while paused";

    model.play(take);
    EXPECT_FALSE(model.playbackPaused());
    playback.ticks(15);
    EXPECT_NEAR(model.playbackPosition(), 1.0, 1e-3) << "resumed where it stood";
    EXPECT_EQ(playback.rig.players->opened.size(), 0u);
}

// Both a running recorder and a take that is starting refuse a second play with the same message,
// while the first take keeps playing; each pass builds a fresh model so the two cases share no
// state.
TEST(Playback, IsRefusedWhileATakeRecordsOrStarts) {
    const std::string message = "Stop the take first. Playback during a take could end up in the recording.";
    for (const bool recording : {true, false}) {
        SimulatedPlayback playback;
        auto& model = *playback.model;
        const auto first = generatedTake("first.caf", steps(rate, {{1.0, {0.1f, 0.1f}}}));
        const auto second = generatedTake("second.caf", steps(rate, {{1.0, {0.1f, 0.1f}}}));
        model.play(first);
        if (recording)
            model.setRecorder(runningTake("usb", "USB Interface"));
        else
            model.setStarting(true);

        model.play(second);
        EXPECT_EQ(model.errorMessage(), message) << "recording " << recording;
        EXPECT_EQ(model.playing(), first) << "the playback on the deck goes on";
        EXPECT_TRUE(model.player()->isPlaying());
    }
}

// A file can fail in three ways: its path was never arranged, so it does not open; it cannot be
// prepared; or it does not start. The two arranged cases differ only in the last two fields of
// File.
TEST(Playback, AFileThatDoesNotPlayLeavesTheDeckIdle) {
    struct Case {
        const char* why;
        FakePlayerFactory::File file;
        bool arranged;
    };
    const Case cases[] = {
        {"it does not open", {}, false},
        {"it cannot be prepared", {60, 2, true, false}, true},
        {"it does not start", {60, 2, false, true}, true},
    };
    for (const auto& c : cases) {
        ModelRig rig;
        auto model = rig.make();
        // A take is already playing, so each case also checks that the failed play stops it;
        // opened.front() is this first player.
        model->play(arrangedTake(rig, "/music/playing.caf"));
        const auto take =
            c.arranged ? arrangedTake(rig, "/music/100% Mix #1.wav", c.file) : Take{"/music/100% Mix #1.wav"};

        model->play(take);
        EXPECT_EQ(model->errorMessage(),
                  "Tolvane cannot play 100% Mix #1.wav. Show it in the file manager and open "
                  "it in another player: the file may still be fine.")
            << c.why;
        EXPECT_EQ(model->playing(), std::nullopt) << c.why;
        EXPECT_EQ(model->player(), nullptr) << c.why;
        EXPECT_FALSE(model->playbackTimer().scheduled()) << c.why;
        EXPECT_TRUE(rig.players->opened.front()->stopped) << "the take before it stopped: " << c.why;
    }
}

TEST(Playback, SeekingStaysWithinTheTakeAndKeepsThePause) {
    struct Case {
        double fraction;
        double position; ///< of a 2 s take
    };
    const Case cases[] = {
        {0.25, 0.5},  {1.0, 1.998}, // short of the end: a seek never ends the take
        {7.0, 1.998}, {0.0, 0.0},   {-0.5, 0.0}, {std::numeric_limits<double>::quiet_NaN(), 0.0},
    };
    for (const auto& c : cases) {
        for (const bool paused : {false, true}) {
            SimulatedPlayback playback;
            auto& model = *playback.model;
            model.play(generatedTake("take.caf", steps(rate, {{2.0, {0.5f, 0.5f}}})));
            // Six ticks (0.2 s) first, so seeking to 0 really moves the position.
            playback.ticks(6);
            if (paused)
                model.togglePause();

            model.seek(c.fraction);
            EXPECT_NEAR(model.playbackPosition(), c.position, 1e-4) << c.fraction;
            EXPECT_EQ(model.playbackPaused(), paused) << c.fraction;
            EXPECT_EQ(model.player()->isPlaying(), !paused)
                << "a seek to " << c.fraction << " ended the take";
        }
    }
}

// A 0.5 s take ends within 20 ticks. The player and timer go, meters and history return to the -60
// floor and the tags clear, but position and length keep their last values. Exactly one end line
// is traced, and the now-playing center stops showing.
TEST(Playback, TheEndOfTheTakeReturnsTheDeckToIdle) {
    SimulatedPlayback playback;
    auto& model = *playback.model;
    playback.rig.traceOn();
    model.play(generatedTake("short.caf", steps(rate, {{0.5, {0.9f, 0.9f}}})));
    // Ten ticks (0.33 s) into the take at level 0.9, about -0.92 dB, which is well above the
    // floor.
    playback.ticks(10);
    EXPECT_GT(model.playbackLevels().left, -60);
    EXPECT_GT(model.playbackHistory().back(), -60);

    // Ten more ticks pass the 0.5 s end.
    playback.ticks(10);
    EXPECT_EQ(model.playing(), std::nullopt);
    EXPECT_EQ(model.player(), nullptr);
    EXPECT_FALSE(model.playbackTimer().scheduled());
    EXPECT_EQ(model.playbackLevels(), MeterLevels{});
    EXPECT_EQ(model.playbackHistory(), std::vector<float>(AppModel::historyLength, -60));
    EXPECT_EQ(model.playingTags(), std::nullopt);
    EXPECT_NEAR(model.playbackPosition(), 0.5, 1e-3) << "the position keeps its last value";
    EXPECT_EQ(model.playbackLength(), 0.5);
    const auto ends = tracedStarting(playback.rig, "playback: reached the end at ");
    ASSERT_EQ(ends.size(), 1u);
    EXPECT_TRUE(ends.front().ends_with(" of 0.5 s")) << ends.front();
    EXPECT_FALSE(playback.rig.nowPlaying->shown);
}

// Each tick's meter reading comes from the samples played. History keeps the louder channel, held
// peaks fall 0.4 dB a tick, and the clip lamp follows only the current peak near full scale.
TEST(Playback, LevelsAndHistoryComeFromTheSamplesPlayed) {
    // Four stretches of half a second (15 ticks each): loud, quieter, at the clip edge, quieter.
    const float clipEdge = std::pow(10.0f, -0.05f / 20);
    SimulatedPlayback playback;
    auto& model = *playback.model;
    model.play(generatedTake(
        "take.caf",
        steps(rate,
              {{0.5, {0.5f, 0.25f}}, {0.5, {0.1f, 0.05f}}, {0.5, {clipEdge, 0.0f}}, {0.5, {0.1f, 0.0f}}})));

    playback.ticks(1);
    // The first tick reads the first stretch: left 0.5 is about -6.02 dB and right 0.25 about
    // -12.04 dB.
    EXPECT_NEAR(model.playbackLevels().left, db(0.5f), 1e-3);
    EXPECT_NEAR(model.playbackLevels().right, db(0.25f), 1e-3);
    EXPECT_NEAR(model.playbackHistory().back(), db(0.5f), 1e-3) << "the louder channel";
    EXPECT_EQ(model.playbackHistory().size(), AppModel::historyLength);

    // The 16th tick still holds the loud stretch's last frame; six quieter ticks follow.
    playback.ticks(21);
    // After 22 ticks (15 loud, one holding the loud stretch's last frame, then six quieter),
    // holdLeft is -6.02 - 6 × 0.4 = -8.42 dB.
    const auto& quieter = model.playbackLevels();
    EXPECT_NEAR(quieter.left, db(0.1f), 1e-3);
    EXPECT_NEAR(quieter.holdLeft, db(0.5f) - 0.4f * 6, 1e-3) << "the held peaks fall 0.4 dB a tick";
    // The right hold, -12.04 - 2.4 = -14.44 dB, is still above db(0.05) ≈ -26.02, so max picks the
    // falling hold.
    EXPECT_NEAR(quieter.holdRight, std::max(db(0.25f) - 0.4f * 6, db(0.05f)), 1e-3);
    EXPECT_FALSE(quieter.clipped);
    const auto& history = model.playbackHistory();
    // Seven entries back from the newest is the last tick of the loud stretch.
    EXPECT_NEAR(history[history.size() - 7], db(0.5f), 1e-3);
    EXPECT_NEAR(history.back(), db(0.1f), 1e-3);

    // 35 ticks in all (1.17 s) land in the third stretch, where left sits about -0.05 dB and right
    // is silent.
    playback.ticks(13);
    EXPECT_TRUE(model.playbackLevels().clipped) << "a peak at -0.05 dB";
    EXPECT_EQ(model.playbackLevels().right, -60) << "silence shows as the floor";
    // 50 ticks in all (1.67 s) reach the fourth stretch at 0.1.
    playback.ticks(15);
    EXPECT_FALSE(model.playbackLevels().clipped) << "the clip lamp does not latch";
    const auto& after = model.playbackLevels();
    // Well over three ticks after the clip peak, so the hold has fallen more than 3 × 0.4 dB below
    // -0.05.
    EXPECT_LT(after.holdLeft, -0.05f - 0.4f * 3) << "the held clip peak falls";
    EXPECT_GT(after.holdLeft, after.left);
    EXPECT_EQ(model.playbackHistory().size(), AppModel::historyLength);
}

// A one-channel take shows the same reading on both sides of the meter.
TEST(Playback, AMonoTakeShowsItsLevelOnBothSides) {
    SimulatedPlayback playback;
    auto& model = *playback.model;
    model.play(generatedTake("mono.caf", steps(rate, {{1.0, {0.5f}}})));
    playback.ticks(2);
    EXPECT_NEAR(model.playbackLevels().left, db(0.5f), 1e-3);
    EXPECT_EQ(model.playbackLevels().right, model.playbackLevels().left);
}

// A player that reports NaN and -160, below the -60 floor, gives readings equal to default
// MeterLevels.
TEST(Playback, MeterReadingsThatAreNoNumberShowAsTheFloor) {
    ModelRig rig;
    auto model = rig.make();
    model->play(arrangedTake(rig, "/music/take.caf"));
    rig.players->opened.back()->peaks = {std::numeric_limits<float>::quiet_NaN(), -160};
    rig.executor.advance(tick);
    EXPECT_EQ(model->playbackLevels(), MeterLevels{});
}

// Over 3 s of a 4 s take, the trace holds the start line plus about one progress line a second, so
// 3 to 5 lines in all. Paused on a whole second, every tick writes a line.
TEST(Playback, TracesItsProgressAboutOnceASecondAndEveryTickWhilePausedOnSuch) {
    SimulatedPlayback playback;
    auto& model = *playback.model;
    playback.rig.traceOn();
    model.play(generatedTake("take.caf", steps(rate, {{4.0, {0.5f, 0.5f}}})));
    playback.ticks(90);
    const auto playing = tracedStarting(playback.rig, "playback: ");
    // Besides the start line, about one progress line a second, none of them while paused.
    EXPECT_GE(playing.size(), 3u);
    EXPECT_LE(playing.size(), 5u);
    for (std::size_t i = 1; i < playing.size(); ++i)
        EXPECT_NE(playing[i].find(" dB, paused false"), std::string::npos) << playing[i];

    // Half of 4 s is 2.0 s, a whole second, which is what makes each paused tick trace.
    model.seek(0.5); // 2.0 s: a whole second
    model.togglePause();
    // Clearing the sink leaves only the paused ticks' lines, each with 2.0 s and the peak of 0.5,
    // db(0.5) ≈ -6.0206 dB.
    playback.rig.traceSink->systemLogEntries.clear();
    playback.ticks(3);
    EXPECT_EQ(tracedStarting(playback.rig, "playback: "),
              std::vector<std::string>(3, "playback: 2.0 s, peak -6.0206003 dB, paused true"));
}

// Stopping while paused at 9 ticks (0.3 s) empties the deck and clears pause, meters and history.
// Position 0.3 and length 2.0 stay, and the deck's meters point back at the pre-take meter's own
// objects.
TEST(Playback, StoppingClearsTheDeckButKeepsThePosition) {
    SimulatedPlayback playback;
    auto& model = *playback.model;
    model.play(generatedTake("take.caf", steps(rate, {{2.0, {0.5f, 0.5f}}})));
    playback.ticks(9);
    model.togglePause();

    model.stopPlayback();
    EXPECT_EQ(model.playing(), std::nullopt);
    EXPECT_EQ(model.player(), nullptr);
    EXPECT_FALSE(model.playbackTimer().scheduled());
    EXPECT_FALSE(model.playbackPaused());
    EXPECT_EQ(model.playbackLevels(), MeterLevels{});
    EXPECT_EQ(model.playbackHistory(), std::vector<float>(AppModel::historyLength, -60));
    EXPECT_NEAR(model.playbackPosition(), 0.3, 1e-3);
    EXPECT_EQ(model.playbackLength(), 2.0);
    EXPECT_EQ(&model.deckLevels(), &model.levels());
    EXPECT_EQ(&model.deckHistory(), &model.history());

    // With nothing on the deck, a second stop sends no further clear to the now-playing center,
    // and pause and seek change nothing.
    const int clears = playback.rig.nowPlaying->clears;
    model.stopPlayback();
    EXPECT_EQ(playback.rig.nowPlaying->clears, clears) << "nothing on the deck, nothing to clear";
    model.togglePause();
    model.seek(0.5);
    EXPECT_FALSE(model.playbackPaused()) << "pause and seek without a player do nothing";
}

// Only play, pause, resume and seek publish to the now-playing center (four times here), and ticks
// publish nothing. The time zone variable is set for this scope because the title shows the take's
// creation time in local time.
TEST(Playback, PublishesTheTakeOnPlayPauseResumeAndSeekOnly) {
    ScopedVariable zone("TZ", "Europe/Berlin");
    SimulatedPlayback playback;
    auto& model = *playback.model;
    auto& center = *playback.rig.nowPlaying;
    model.play(generatedTake("take.caf", steps(rate, {{4.0, {0.5f, 0.5f}}})));

    ASSERT_EQ(center.published.size(), 1u);
    // Each published entry pairs the info with the state; back() is the latest.
    const auto& [info, state] = center.published.back();
    EXPECT_EQ(info.title, "Mix, 4 Mar 2026, 21:05") << "the take's date in the system's time zone";
    EXPECT_EQ(info.artist, "Tolvane") << "no DJ name";
    EXPECT_EQ(info.albumTitle, "Tolvane");
    EXPECT_EQ(info.duration, 4.0);
    EXPECT_EQ(info.elapsed, 0);
    EXPECT_EQ(info.rate, 1.0);
    EXPECT_EQ(info.artwork, playback.rig.app->icon);
    EXPECT_EQ(state, NowPlaying::State::playing);
    ASSERT_TRUE(model.playingTags());
    EXPECT_EQ(model.playingTags()->releaseDate, "2026-03-04");
    EXPECT_EQ(model.playingTags()->recorded, *Iso8601::parse("2026-03-04T20:05:09Z"));

    playback.ticks(30);
    EXPECT_EQ(center.published.size(), 1u) << "the tick publishes nothing";
    model.togglePause();
    EXPECT_EQ(center.published.back().second, NowPlaying::State::paused);
    // Paused publishes rate 0, with elapsed at 1.0 s after 30 ticks.
    EXPECT_EQ(center.published.back().first.rate, 0.0);
    EXPECT_NEAR(center.published.back().first.elapsed, 1.0, 1e-3);
    // Seeking to half of 4 s publishes elapsed 2.0 s while the take stays paused.
    model.seek(0.5);
    EXPECT_EQ(center.published.back().second, NowPlaying::State::paused);
    EXPECT_NEAR(center.published.back().first.elapsed, 2.0, 1e-3);
    model.togglePause();
    EXPECT_EQ(center.published.back().second, NowPlaying::State::playing);
    EXPECT_EQ(center.published.size(), 4u);

    model.stopPlayback();
    EXPECT_FALSE(center.shown);
    EXPECT_EQ(center.state, NowPlaying::State::stopped);
}

// The DJ name becomes the artist with its surrounding spaces trimmed. With the app icon reset, no
// artwork can be made and it stays empty.
TEST(Playback, NowPlayingNamesTheDJ) {
    SimulatedPlayback playback;
    auto& model = *playback.model;
    model.setDjName("  DJ Kasia ");
    playback.rig.app->icon.reset();
    model.play(generatedTake("take.caf", steps(rate, {{1.0, {0.5f, 0.5f}}})));
    EXPECT_EQ(playback.rig.nowPlaying->shown->artist, "DJ Kasia");
    EXPECT_EQ(playback.rig.nowPlaying->shown->artwork, std::nullopt) << "an icon that cannot be made";
}

// installs counts remote-command setups: further plays, even after a stop, must not install again.
TEST(Playback, RemoteCommandsAreInstalledOnceWithTheFirstTakePlayed) {
    SimulatedPlayback playback;
    auto& model = *playback.model;
    auto& center = *playback.rig.nowPlaying;
    const auto first = generatedTake("first.caf", steps(rate, {{2.0, {0.5f, 0.5f}}}));
    const auto second = generatedTake("second.caf", steps(rate, {{2.0, {0.5f, 0.5f}}}));
    EXPECT_EQ(center.installs, 0);
    model.play(first);
    model.stopPlayback();
    model.play(second);
    model.play(first);
    EXPECT_EQ(center.installs, 1);
}

// Remote commands answer success at once but act only when the executor drains. Once the model is
// destroyed, they answer commandFailed instead.
TEST(Playback, RemoteCommandsAnswerAtOnceAndActOnTheExecutor) {
    using Status = NowPlaying::CommandStatus;
    SimulatedPlayback playback;
    auto& model = *playback.model;
    auto& executor = playback.rig.executor;
    model.play(generatedTake("take.caf", steps(rate, {{2.0, {0.5f, 0.5f}}})));
    // auto deduces a value, so this is a copy of the installed commands that can still be called
    // after the model is reset.
    const auto commands = *playback.rig.nowPlaying->installed;

    EXPECT_EQ(commands.togglePlayPause(), Status::success);
    EXPECT_FALSE(model.playbackPaused()) << "the action waits for the executor";
    executor.drain();
    EXPECT_TRUE(model.playbackPaused());

    struct Step {
        const char* command;
        std::function<Status()> send;
        bool paused;
    };
    // Each step sends a command, drains, then checks pause: repeating play or pause leaves the
    // state as it is.
    const Step steps[] = {
        {"pause while paused", commands.pause, true},
        {"play", commands.play, false},
        {"play while playing", commands.play, false},
        {"pause", commands.pause, true},
    };
    for (const auto& step : steps) {
        EXPECT_EQ(step.send(), Status::success) << step.command;
        executor.drain();
        EXPECT_EQ(model.playbackPaused(), step.paused) << step.command;
    }

    EXPECT_EQ(commands.changePlaybackPosition(1.5), Status::success);
    executor.drain();
    EXPECT_NEAR(model.playbackPosition(), 1.5, 1e-4);
    // With length 0, a position change is still accepted but the position stays at 1.5 s.
    model.setPlaybackLength(0);
    EXPECT_EQ(commands.changePlaybackPosition(0.5), Status::success) << "a take of no length";
    executor.drain();
    EXPECT_NEAR(model.playbackPosition(), 1.5, 1e-4);

    EXPECT_EQ(commands.stop(), Status::success);
    executor.drain();
    EXPECT_EQ(model.playing(), std::nullopt);
    EXPECT_EQ(commands.togglePlayPause(), Status::success) << "with no take on the deck";
    executor.drain();
    EXPECT_EQ(model.playing(), std::nullopt);

    // After the model is gone, every command reports failure; the closing drain runs whatever is
    // still queued.
    playback.model.reset();
    for (const auto& send : {commands.togglePlayPause, commands.play, commands.pause, commands.stop})
        EXPECT_EQ(send(), Status::commandFailed);
    EXPECT_EQ(commands.changePlaybackPosition(1.0), Status::commandFailed);
    executor.drain();
}

// Destroying the model releases its player, and advancing the clock afterwards must not throw.
TEST(Playback, TheModelLetsItsPlayerGoWhenItEnds) {
    ModelRig rig;
    auto model = rig.make();
    model->play(arrangedTake(rig, "/music/take.caf"));
    const auto record = rig.players->opened.back();
    model.reset();
    EXPECT_TRUE(record->released);
    EXPECT_NO_THROW(rig.executor.advance(1));
}
