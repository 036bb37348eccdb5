/*
 * Tests SourceRanker, which scores each observed source with reasons and orders the results, and
 * automaticPick, which picks from that ranking only a source it may record without asking. The
 * score cases give the worked numbers. Remembering a source adds 100 and the reason "your choice
 * for this hardware", placed last.
 */
#include "sources/SourceRanker.h"

#include <gtest/gtest.h>

using namespace tolvane;

namespace {

// Observations built here are devices with the ref "uid-" plus the name, never a DJ app, and never
// marked as playing.
SourceObservation device(std::string name, std::string transport, std::int64_t channels,
                         std::optional<float> peak, std::string terminal = "line", bool steadyTone = false) {
    return {SourceRef::device("uid-" + name),
            name,
            std::move(transport),
            channels,
            peak,
            false,
            false,
            std::move(terminal),
            steadyTone};
}

SourceObservation app(std::string name, bool knownDJApp, bool playing) {
    // App observations have the ref "org.example." plus the name, no transport or terminal, 0
    // channels and no peak.
    return {SourceRef::app("org.example." + name), name, "", 0, std::nullopt, knownDJApp, playing, "", false};
}

/** The ranked names, best first. */
std::vector<std::string> names(const std::vector<RankedSource>& ranked) {
    std::vector<std::string> result;
    for (const auto& entry : ranked)
        result.push_back(entry.observation.name);
    return result;
}

} // namespace

TEST(SourceRanker, ScoresEachKindOfSourceWithItsReasons) {
    using Reasons = std::vector<std::string>;
    const auto mixxx = app("Mixxx", true, true);
    const auto tone = device("Phono", "usb", 2, -6.0f, "line", true);
    const struct {
        SourceObservation observation;
        bool remembered;
        std::int64_t score;
        Reasons reasons;
    } cases[] = {
        {mixxx, false, 65, {"playing on this computer"}},
        {mixxx, true, 165, {"playing on this computer", "your choice for this hardware"}},
        {app("Mixxx", true, false), false, 30, {"open, not playing"}},
        {app("Firefox", false, true), false, 3, {}},
        {device("DDJ", "usb", 2, -12.4f), false, 90, {"stereo", "line-level signal, peak -12 dB"}},
        {device("DDJ", "usb", 2, -30.0f), false, 60, {"stereo", "weak signal, peak -30 dB"}},
        {device("DDJ", "usb", 2, std::nullopt), false, 50, {"stereo"}},
        {device("DDJ", "usb", 2, -24.0f), false, 90, {"stereo", "line-level signal, peak -24 dB"}},
        {device("DDJ", "usb", 2, -40.0f), false, 60, {"stereo", "weak signal, peak -40 dB"}},
        {device("DDJ", "usb", 2, -40.01f), false, 50, {"stereo"}},
        {device("DDJ", "usb", 2, -12.0f),
         true,
         190,
         {"stereo", "line-level signal, peak -12 dB", "your choice for this hardware"}},
        {device("Mono In", "usb", 1, std::nullopt), false, 40, {}},
        {device("Mono In", "thunderbolt", 0, -20.0f), false, 80, {"line-level signal, peak -20 dB"}},
        {device("Loopback", "virtual", 2, -10.0f), false, 55, {"stereo", "line-level signal, peak -10 dB"}},
        {device("Loopback", "virtual", 1, std::nullopt), false, 5, {}},
        {device("Studio Mic", "usb", 1, -20.0f), false, 15, {"microphone"}},
        {device("Studio Mic", "usb", 1, std::nullopt), false, 5, {"microphone"}},
        {device("Studio Mic", "usb", 1, -41.0f), false, 5, {"microphone"}},
        {tone, false, 1, {"steady tone, looks like DVS timecode"}},
        {tone, true, 101, {"steady tone, looks like DVS timecode", "your choice for this hardware"}},
    };
    for (const auto& c : cases) {
        // The source remembered is the observation's own ref.
        const auto remembered = c.remembered ? std::optional(c.observation.ref) : std::nullopt;
        const auto ranked = SourceRanker::rank({c.observation}, remembered);
        ASSERT_EQ(ranked.size(), 1u) << c.observation.name;
        EXPECT_EQ(ranked[0].observation, c.observation);
        EXPECT_EQ(ranked[0].score, c.score) << c.observation.name << " " << c.score;
        EXPECT_EQ(ranked[0].reasons, c.reasons) << c.observation.name << " " << c.score;
    }
}

TEST(SourceObservation, TellsMicrophonesFromLineInputs) {
    const struct {
        SourceObservation observation;
        bool microphone;
    } cases[] = {
        {device("Scarlett 2i2", "usb", 2, {}, "line"), false},
        {device("Scarlett 2i2", "usb", 2, {}, "microphone"), true},
        {device("Line In", "built-in", 2, {}), true},
        {device("Line In", "Built-in", 2, {}), false}, // transport words compare exactly
        {device("Buds", "bluetooth", 1, {}), true},
        {device("Monitor", "display", 2, {}), true},
        {device("Phone", "continuity", 1, {}), true},
        {device("TV", "airplay", 2, {}), true},
        {device("Studio MIC", "usb", 1, {}), true},
        {device("USB Camera", "usb", 2, {}), true},
        {device("HD Webcam C920", "usb", 2, {}), true},
        {device("Gaming HEADSET", "usb", 1, {}), true},
        {device("AirPods Pro", "usb", 1, {}), true},
        {device("Dynamic Microphone", "usb", 1, {}), true},
        {device("Mic", "usb", 1, {}), false},
        {device("Mic Pre", "usb", 2, {}), false},
        {device("Webcam Loopback", "virtual", 2, {}, "microphone"), false},
        {app("Microphone Tester", false, true), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.observation.isMicrophone(), c.microphone)
            << c.observation.name << " / " << c.observation.transport;
}

TEST(SourceRanker, LeavesOutIdleUnknownAppsUnlessRemembered) {
    const auto idle = app("Firefox", false, false);
    const std::vector<SourceObservation> observations{idle, app("Mixxx", true, false)};
    // An idle app that is not a DJ app is left out, unless it is remembered.
    EXPECT_EQ(names(SourceRanker::rank(observations, std::nullopt)), (std::vector<std::string>{"Mixxx"}));

    const auto withChoice = SourceRanker::rank(observations, idle.ref);
    ASSERT_EQ(names(withChoice), (std::vector<std::string>{"Firefox", "Mixxx"}));
    // That app's base score is 0, so remembering it gives exactly 100.
    EXPECT_EQ(withChoice[0].score, 100);
    EXPECT_EQ(withChoice[0].reasons, (std::vector<std::string>{"your choice for this hardware"}));
}

TEST(SourceRanker, OrdersByScoreThenNameThenInput) {
    auto first = device("Twin", "usb", 2, std::nullopt);
    auto second = first;
    second.ref = SourceRef::device("uid-other-twin");
    const std::vector<SourceObservation> observations{
        device("alpha", "usb", 2, std::nullopt),
        first,
        device("Zed", "usb", 2, std::nullopt),
        device("Mic", "usb", 1, std::nullopt),
        second,
        device("Loud", "usb", 2, -10.0f),
        // "é" written as e + combining accent sorts where the composed letter does, after "éa".
        device("e\u0301x", "usb", 2, std::nullopt),
        device("\u00e9a", "usb", 2, std::nullopt),
    };
    const auto ranked = SourceRanker::rank(observations, std::nullopt);
    // "Loud" scores 90, the stereo devices 50 and the mono "Mic" 40. Ties sort by name with
    // uppercase first, so "Zed" comes before "alpha", and "éa" and the decomposed "éx" come after
    // both.
    EXPECT_EQ(names(ranked), (std::vector<std::string>{"Loud", "Twin", "Twin", "Zed", "alpha", "\u00e9a",
                                                       "e\u0301x", "Mic"}));
    EXPECT_EQ(ranked[1].observation.ref, first.ref);
    // The two equal "Twin" entries come out in the order they were given.
    EXPECT_EQ(ranked[2].observation.ref, second.ref);
}

TEST(SourceRanker, PicksOnlyWhatIsSafeToRecordUnasked) {
    const auto mic = device("Studio Mic", "usb", 1, -10.0f);
    const auto tone = device("Phono", "usb", 2, -6.0f, "line", true);
    const auto silentLoop = device("Loopback", "virtual", 2, std::nullopt);
    const auto quietLoop = device("Loopback", "virtual", 2, -40.5f);
    const auto heardLoop = device("Loopback", "virtual", 2, -40.0f);
    const auto builtIn = device("Built-in Input", "built-in", 2, -10.0f);
    const auto cable = device("DDJ", "usb", 2, std::nullopt);
    const auto idleDJApp = app("Mixxx", true, false);
    const auto playingOther = app("Firefox", false, true);

    const struct {
        const char* what;
        std::vector<SourceObservation> observations;
        std::optional<SourceRef> remembered;
        std::optional<std::string> picked;
    } cases[] = {
        {"nothing found", {}, std::nullopt, std::nullopt},
        {"microphones only", {mic, builtIn}, std::nullopt, std::nullopt},
        {"timecode, remembered", {tone}, tone.ref, std::nullopt},
        {"silent virtual device", {silentLoop, playingOther}, std::nullopt, std::nullopt},
        {"virtual device below -40 dB", {quietLoop}, std::nullopt, std::nullopt},
        {"virtual device at -40 dB", {heardLoop}, std::nullopt, "Loopback"},
        {"idle DJ app", {idleDJApp, mic}, std::nullopt, "Mixxx"},
        {"cable outranks idle DJ app", {idleDJApp, cable}, std::nullopt, "DDJ"},
        {"remembered microphone is passed over", {cable, mic}, mic.ref, "DDJ"},
        {"remembered DJ app beats a live cable",
         {device("DDJ", "usb", 2, -8.0f), idleDJApp},
         idleDJApp.ref,
         "Mixxx"},
    };
    for (const auto& c : cases) {
        const auto pick = SourceRanker::automaticPick(SourceRanker::rank(c.observations, c.remembered));
        EXPECT_EQ(pick ? std::optional(pick->observation.name) : std::nullopt, c.picked) << c.what;
    }
}
