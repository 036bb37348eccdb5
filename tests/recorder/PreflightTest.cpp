/*
 * Checks Preflight::run, which turns a description of the recording source, its peak level, its
 * sample rate, the free disk space and the takes folder into a list of findings. Each finding has
 * a check, a severity, a title and advice. An absent source is reported alone. Otherwise the
 * findings follow a fixed order: source, then signal or level, then sample rate, and disk only
 * when both free space and a byte rate are known. canRecord lets only source and folder blockers
 * stop a recording. The fixed no-source and denied-input findings, and the string and integer
 * forms of the enums, are checked too.
 */
#include "recorder/Preflight.h"

#include <gtest/gtest.h>

#include <functional>

using namespace tolvane;

namespace {

using Check = PreflightFinding::Check;
using Severity = PreflightFinding::Severity;

/** A connected cabled mixer at a good level, with nothing known about the disk. */
PreflightInput mixer() {
    // A peak of -10 dB lies in the good range of -18 to -3 dB. freeBytes stays unset, so no disk
    // finding appears.
    return {.sourceName = "Mixer X", .sourcePresent = true, .sampleRate = 48000, .peakDB = -10.0f};
}

struct Expected {
    Check check;
    Severity severity;
    std::string title;
    std::string advice;
};

// The label what is appended to each failure so that a table row can be told apart from the
// others.
void expectFinding(const PreflightFinding& finding, const Expected& expected, const std::string& what) {
    EXPECT_EQ(finding.check, expected.check) << what;
    EXPECT_EQ(finding.severity, expected.severity) << what;
    EXPECT_EQ(finding.title, expected.title) << what;
    EXPECT_EQ(finding.advice, expected.advice) << what;
}

// Returns the first finding for that check, or nullptr when run produced none.
const PreflightFinding* find(const std::vector<PreflightFinding>& findings, Check check) {
    for (const auto& finding : findings)
        if (finding.check == check)
            return &finding;
    return nullptr;
}

const std::string lowAdvice =
    "Raise the master on the controller or mixer until one track peaks between -10 and -6 dB.";
const std::string hotAdvice =
    "Two tracks in a blend add a few dB. Bring the master down until one track peaks between -10 and -6 dB.";
const std::string clipAdvice =
    "Lower the control that sets the record level, usually the master on the controller "
    "or mixer. Room volume belongs on the speakers.";
// The advice names the source, here "Mixer X" from mixer().
const std::string deviceSilence = "Play a track. If one is playing, the mix is not reaching Mixer X: the "
                                  "setup guide shows what goes where.";

} // namespace

// The 8,000 Hz rate and the missing volume would each give blockers, but an absent source
// suppresses every other finding.
TEST(Preflight, AbsentSourceIsTheOnlyFinding) {
    auto input = mixer();
    input.sourcePresent = false;
    input.sampleRate = 8000;
    input.missingVolume = "Backup";
    auto findings = Preflight::run(input);
    ASSERT_EQ(findings.size(), 1u);
    expectFinding(findings[0],
                  {Check::source, Severity::blocker, "Mixer X is not connected",
                   "Check the cable, or pick another source."},
                  "device");

    // An app source is worded as not running, where a device source is worded as not connected.
    input.sourceIsApp = true;
    input.sourceName = "Mixxx";
    findings = Preflight::run(input);
    ASSERT_EQ(findings.size(), 1u);
    expectFinding(
        findings[0],
        {Check::source, Severity::blocker, "Mixxx is not running", "Start it again, or pick another source."},
        "app");
}

TEST(Preflight, PresentSourceListsChecksInOrder) {
    auto input = mixer();
    auto findings = Preflight::run(input);
    ASSERT_EQ(findings.size(), 3u);
    expectFinding(findings[0], {Check::source, Severity::ok, "Mixer X connected", ""}, "source");
    expectFinding(findings[1], {Check::level, Severity::ok, "Level good", ""}, "level");
    expectFinding(findings[2], {Check::sampleRate, Severity::ok, "Sample rate 48,000 Hz", ""}, "rate");

    // Without a peak, a signal finding takes the place of the level finding. With both disk
    // figures set, a disk finding is added at the end.
    input.peakDB.reset();
    input.freeBytes = 1'000'000'000'000;
    input.bytesPerSecond = 288'000;
    findings = Preflight::run(input);
    std::vector<std::string_view> ids;
    for (const auto& finding : findings)
        ids.push_back(finding.id());
    EXPECT_EQ(ids, (std::vector<std::string_view>{"source", "signal", "sampleRate", "disk"}));
}

// At 1000 bytes a second the disk rows are easy to follow: 3,594,000 bytes last 3594 s, which is
// 59.9 minutes.
TEST(Preflight, EachCheckAtItsThresholds) {
    const struct {
        const char* what;
        std::function<void(PreflightInput&)> change;
        Expected expected;
    } cases[] = {
        // Signal and level: -45, -0.1, -3 and -18 dB as 32-bit floats.
        {"no peak",
         [](auto& i) { i.peakDB.reset(); },
         {Check::signal, Severity::warning, "No signal yet", deviceSilence}},
        {"-45 dB",
         [](auto& i) { i.peakDB = -45.0f; },
         {Check::signal, Severity::warning, "No signal yet", deviceSilence}},
        {"silent app",
         [](auto& i) {
             // An app source gets advice about the sound server rather than about cabling.
             i.peakDB = -90.0f;
             i.sourceIsApp = true;
         },
         {Check::signal, Severity::warning, "No signal yet",
          "Play a track in Mixer X. If one is playing, check that it plays through the sound server and is "
          "not muted."}},
        {"-44.9 dB",
         [](auto& i) { i.peakDB = -44.9f; },
         {Check::level, Severity::warning, "Low: peak -45 dB", lowAdvice}},
        {"-18.01 dB",
         [](auto& i) { i.peakDB = -18.01f; },
         {Check::level, Severity::warning, "Low: peak -18 dB", lowAdvice}},
        {"-18 dB", [](auto& i) { i.peakDB = -18.0f; }, {Check::level, Severity::ok, "Level good", ""}},
        {"-3 dB", [](auto& i) { i.peakDB = -3.0f; }, {Check::level, Severity::ok, "Level good", ""}},
        {"-2.5 dB",
         [](auto& i) { i.peakDB = -2.5f; },
         {Check::level, Severity::warning, "Hot: peak -3 dB", hotAdvice}},
        {"-0.34 dB",
         [](auto& i) { i.peakDB = -0.34f; },
         {Check::level, Severity::warning, "Hot: peak -0.3 dB", hotAdvice}},
        {"-0.11 dB",
         [](auto& i) { i.peakDB = -0.11f; },
         {Check::level, Severity::warning, "Hot: peak -0.1 dB", hotAdvice}},
        {"-0.1 dB",
         [](auto& i) { i.peakDB = -0.1f; },
         {Check::level, Severity::blocker, "Clipping: the signal reaches 0 dB", clipAdvice}},
        {"+2 dB",
         [](auto& i) { i.peakDB = 2.0f; },
         {Check::level, Severity::blocker, "Clipping: the signal reaches 0 dB", clipAdvice}},

        // Sample rate.
        {"44,099.9 Hz",
         [](auto& i) { i.sampleRate = 44099.9; },
         {Check::sampleRate, Severity::blocker, "Sample rate 44,099 Hz",
          "Set Mixer X to 44,100 or 48,000 Hz in the sound settings."}},
        {"rate changed",
         [](auto& i) {
             // A known earlier rate that differs from the current one warns even though 44,100 Hz
             // on its own is acceptable.
             i.sampleRate = 44100;
             i.lastSampleRate = 48000;
         },
         {Check::sampleRate, Severity::warning, "Sample rate changed: 48,000 to 44,100 Hz",
          "Another app changed the rate of Mixer X. The take will be recorded at 44,100 Hz."}},
        {"rate unchanged",
         [](auto& i) { i.lastSampleRate = 48000; },
         {Check::sampleRate, Severity::ok, "Sample rate 48,000 Hz", ""}},
        {"96 kHz",
         [](auto& i) { i.sampleRate = 96000; },
         {Check::sampleRate, Severity::ok, "Sample rate 96,000 Hz", ""}},

        // Recording time at 1000 bytes a second.
        {"59.9 minutes",
         [](auto& i) { i.freeBytes = 3'594'000; },
         {Check::disk, Severity::blocker, "Disk almost full",
          "59 minutes of recording fit. Free some space first."}},
        {"one minute",
         [](auto& i) { i.freeBytes = 119'999; },
         {Check::disk, Severity::blocker, "Disk almost full",
          "1 minute of recording fits. Free some space first."}},
        {"no room",
         [](auto& i) { i.freeBytes = 59'999; },
         {Check::disk, Severity::blocker, "Disk almost full",
          "0 minutes of recording fit. Free some space first."}},
        {"one hour",
         [](auto& i) { i.freeBytes = 3'600'000; },
         {Check::disk, Severity::warning, "1 hour of recording free", "Enough for a short set."}},
        {"3.6 hours",
         [](auto& i) { i.freeBytes = 12'960'000; },
         {Check::disk, Severity::warning, "4 hours of recording free", "Enough for a short set."}},
        {"4 hours",
         [](auto& i) { i.freeBytes = 14'400'000; },
         {Check::disk, Severity::ok, "4 hours of recording free", ""}},
        {"1,234.4 hours",
         [](auto& i) { i.freeBytes = 4'443'840'000; },
         {Check::disk, Severity::ok, "1,234 hours of recording free", ""}},
        {"missing volume wins",
         [](auto& i) {
             // A missing volume gives a folder blocker even though zero free bytes would also fail
             // the disk check.
             i.freeBytes = 0;
             i.missingVolume = "Backup";
         },
         {Check::folder, Severity::blocker, "Backup is not connected",
          "The takes folder is on Backup. Connect it, or choose another folder in Settings."}},
    };
    // Each row starts from the same mixer input with the disk rate set, changes one thing, and
    // looks up only the finding for its check, so other findings do not matter. Titles round the
    // peak to whole dB, for example -44.9 to "-45" and -2.5 to "-3", but keep one decimal below 1
    // dB, as in "-0.3". Recording minutes are rounded down, so 59.9 shows as 59, while hours are
    // rounded, so 3.6 shows as 4 and is still a warning.
    for (const auto& c : cases) {
        auto input = mixer();
        input.bytesPerSecond = 1000;
        c.change(input);
        const auto findings = Preflight::run(input);
        const auto* finding = find(findings, c.expected.check);
        ASSERT_NE(finding, nullptr) << c.what;
        expectFinding(*finding, c.expected, c.what);
    }
}

TEST(Preflight, NoDiskFindingWithoutAFigure) {
    auto input = mixer();
    input.freeBytes = 5'000'000'000;
    input.bytesPerSecond = 0;
    // A zero byte rate drops the disk finding just as an unset free space does, leaving source,
    // level and rate.
    EXPECT_EQ(Preflight::run(input).size(), 3u);
    input.freeBytes.reset();
    input.bytesPerSecond = 288'000;
    EXPECT_EQ(Preflight::run(input).size(), 3u);
}

TEST(Preflight, OnlySourceAndFolderBlockersStopRecord) {
    auto input = mixer();
    // A peak of 0 dB, a 22,050 Hz rate and one second of disk give three blockers, yet none of
    // them stops a recording.
    input.peakDB = 0.0f;
    input.sampleRate = 22050;
    input.freeBytes = 1000;
    input.bytesPerSecond = 1000;
    const auto blocked = Preflight::run(input);
    ASSERT_EQ(blocked.size(), 4u);
    for (const auto& finding : blocked)
        EXPECT_EQ(finding.severity, finding.check == Check::source ? Severity::ok : Severity::blocker)
            << finding.title;
    EXPECT_TRUE(Preflight::canRecord(blocked));
    // An empty list allows recording.
    EXPECT_TRUE(Preflight::canRecord({}));

    input.missingVolume = "Backup";
    EXPECT_FALSE(Preflight::canRecord(Preflight::run(input)));
    input.sourcePresent = false;
    EXPECT_FALSE(Preflight::canRecord(Preflight::run(input)));
    EXPECT_FALSE(Preflight::canRecord({Preflight::microphoneDenied()}));
    // The fixed findings are source blockers, so they block as an absent source does.
    EXPECT_FALSE(Preflight::canRecord(Preflight::noSource({})));
}

TEST(Preflight, FixedFindings) {
    // Sources that were found but not picked are listed in the advice, joined by commas in the
    // order given.
    const auto found = Preflight::noSource({"USB Mic", "Webcam"});
    ASSERT_EQ(found.size(), 1u);
    expectFinding(
        found[0],
        {Check::source, Severity::blocker, "No cabled source or DJ app found",
         "Found, but not picked by itself: USB Mic, Webcam. A microphone records the room, not the mix. If "
         "your mix does arrive on one of these, choose it in the source menu and Tolvane remembers it. "
         "Otherwise the setup guide shows what goes where."},
        "choosable");
    // With no sources found, the advice changes to connecting a device or starting an app.
    expectFinding(
        Preflight::noSource({})[0],
        {Check::source, Severity::blocker, "No cabled source or DJ app found",
         "Connect an audio interface or a controller, or start a DJ app on this computer. The setup guide "
         "shows what goes where."},
        "nothing");
    expectFinding(
        Preflight::microphoneDenied(),
        {Check::source, Severity::blocker, "Audio inputs out of reach",
         "Linux needs no permission for audio inputs, so something else keeps them from Tolvane. Check in "
         "the "
         "sound settings that the input is there and not muted, that \"pactl list short sources\" in a "
         "terminal lists it, and that a sandbox Tolvane runs in (Flatpak, Snap) gives it the sound server. "
         "If "
         "the meter stays empty after that, quit and reopen Tolvane."},
        "denied");
}

TEST(PreflightFinding, RawValues) {
    // Each check name converts to the enum and back to the same text.
    for (const char* text : {"source", "signal", "level", "sampleRate", "disk", "folder"}) {
        const auto check = preflightCheckFromString(text);
        ASSERT_TRUE(check) << text;
        EXPECT_EQ(toString(*check), text);
    }
    // Parsing is case-sensitive, so "Source" and "samplerate" are rejected.
    EXPECT_FALSE(preflightCheckFromString("Source"));
    EXPECT_FALSE(preflightCheckFromString("samplerate"));
    EXPECT_EQ(preflightSeverityFromInteger(2), Severity::blocker);
    // Only 0 to 2 map to a severity. The order ok < warning < blocker lets severities be compared
    // directly.
    EXPECT_FALSE(preflightSeverityFromInteger(3));
    EXPECT_FALSE(preflightSeverityFromInteger(-1));
    EXPECT_LT(Severity::ok, Severity::warning);
    EXPECT_LT(Severity::warning, Severity::blocker);
}
