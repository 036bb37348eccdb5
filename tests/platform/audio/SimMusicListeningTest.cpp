// What a listening pass makes of the simulated machine's signals, played on virtual time: a
// steady tone passes for DVS timecode and is never picked by itself, music is picked.

#include "capture/Capture.h"
#include "platform/audio/sim/SimAudioPlayer.h"
#include "platform/audio/sim/SimAudioScenario.h"
#include "sources/SourceRanker.h"
#include "support/Decibels.h"
#include "support/ManualExecutor.h"

#include <gtest/gtest.h>

#include <string>

namespace tolvane {
namespace {

// Pairs the capture's statistics with the ranker's automatic pick, which is empty when nothing was
// picked.
struct Heard {
    CaptureStats stats;
    std::optional<RankedSource> picked;
};

/** A stereo controller playing `signals` (a JSON list), listened to for 1.5 s as detection does. */
Heard listen(const std::string& signals) {
    // One 2-channel default input whose uid matches the one Capture opens; the signals text is
    // spliced into the JSON as given.
    const auto scenario = SimAudioScenario::parse(Json::parse(
        R"({"devices": [{"uid": "usb-ddj", "name": "DDJ-400", "inputs": [{"channels": 2}],
            "defaultInput": true, "signals": )" +
        signals + "}]}"));
    SimAudioSystem sim;
    ScopedAudioSystem scope(sim);
    // With manual timing the player moves only when playUntil is called, so audio time follows the
    // loop below and not the wall clock.
    SimAudioPlayer player(sim, scenario, scenario.applyTo(sim), SimAudioPlayer::Timing::manual);
    ManualExecutor executor;
    Capture capture("usb-ddj", std::nullopt, std::nullopt, TakeFormat::caf, executor);
    capture.start();
    // 150 steps of 0.01 s reach 1.5 s of virtual time, which is the 72000 frames at 48 kHz checked
    // below.
    for (int step = 1; step <= 150; ++step)
        player.playUntil(step * 0.01);

    Heard heard{capture.stop(), std::nullopt};
    SourceObservation observation;
    observation.ref = SourceRef::device("usb-ddj");
    observation.name = "DDJ-400";
    observation.transport = "usb";
    observation.channels = 2;
    observation.peakDB = decibels(heard.stats.peak);
    // A capture that gives no steady-tone verdict is taken as not steady.
    observation.steadyTone = heard.stats.steadyTone.value_or(false);
    // Only this one source is ranked, with no preferred source, so the pick is this device or
    // nothing.
    heard.picked = SourceRanker::automaticPick(SourceRanker::rank({observation}, std::nullopt));
    return heard;
}

TEST(SimMusicListening, MusicIsPickedWhereASteadyTonePassesForTimecode) {
    const struct {
        const char* name;
        const char* signals;
        bool steady;
    } cases[] = {
        {"two tones", R"([{"kind": "tone", "frequency": 440, "level": 0.5},
                          {"kind": "tone", "frequency": 880, "level": 0.25}])",
         true},
        {"music", R"([{"kind": "music", "tempo": 124, "level": 0.4},
                      {"kind": "music", "tempo": 124, "level": 0.3}])",
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Heard heard = listen(c.signals);
        EXPECT_EQ(heard.stats.frames, 72000) << "1.5 s at 48 kHz, in step with the calls";
        EXPECT_EQ(heard.stats.steadyTone, c.steady);
        EXPECT_EQ(heard.picked.has_value(), !c.steady);
    }
    // 20·log10(0.4) is about -7.96 dB, within 0.3 of -8.
    EXPECT_NEAR(decibels(listen(R"([{"kind": "music", "level": 0.4}])").stats.peak), -8, 0.3)
        << "a line-level peak at the music's level";
}

} // namespace
} // namespace tolvane
