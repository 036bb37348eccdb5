/*
 * Turns a snapshot of the recording setup into findings, each with a check, a severity, a title
 * and advice. When the source is missing, run reports only that. Otherwise it reports the source,
 * the signal or level, the sample rate and, when there is something to say, the disk or folder.
 * canRecord lets a take start unless a source or folder finding blocks. noSource and
 * microphoneDenied build findings for states with no usable input.
 */
#include "recorder/Preflight.h"

#include "support/Decibels.h"
#include "support/NumberFormat.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace tolvane {
namespace {

using Check = PreflightFinding::Check;
using Severity = PreflightFinding::Severity;

/** At or below this the pre-take meter has heard nothing worth calling a signal. */
constexpr float noSignalDB = -45.0f;

/** A float as a whole number, truncated toward zero; values no caller produces read as 0 or saturate. */
std::int64_t whole(double value) {
    // NaN and infinities read as 0 and values beyond the int64 range saturate, because casting
    // such a double to an integer is undefined.
    if (!std::isfinite(value))
        return 0;
    // 9.2233720368547758e18 is 2 to the 63rd as a double; any value at or above it would overflow
    // the cast.
    if (value >= 9.2233720368547758e18)
        return std::numeric_limits<std::int64_t>::max();
    if (value <= -9.2233720368547758e18)
        return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(value);
}

std::string grouped(double value) {
    return NumberFormat::grouped(whole(value));
}

std::string plural(std::int64_t n, const char* one, const char* many) {
    return n == 1 ? one : many;
}

/** "-12 dB"; a peak that rounds to 0 keeps its tenth ("-0.3 dB") so a hot signal never reads "0 dB". */
std::string peakText(float peak) {
    // std::round sends halves away from zero, so -12.5 reads "-13 dB".
    const float rounded = std::round(peak);
    if (rounded != 0)
        return std::to_string(static_cast<long long>(rounded)) + " dB";
    return Decibels::text(peak) + " dB";
}

struct LevelRule {
    bool (*applies)(float peak);
    Severity severity;
    const char* title; ///< followed by the peak text when it ends in "peak "
    const char* advice;
};

// The rules are tried in order and the first that applies wins. The last applies to every peak, so
// the search in signalOrLevel always finds one. Example: -2 dB is Hot, -20 dB is Low, and -3 dB or
// -10 dB is Level good.
const std::array<LevelRule, 4> levelRules{{
    {[](float p) { return p >= -0.1f; }, Severity::blocker, "Clipping: the signal reaches 0 dB",
     "Lower the control that sets the record level, usually the master on the controller or mixer. Room "
     "volume belongs on the speakers."},
    {[](float p) { return p > -3.0f && p < -0.1f; }, Severity::warning, "Hot: peak ",
     "Two tracks in a blend add a few dB. Bring the master down until one track peaks between -10 and -6 "
     "dB."},
    {[](float p) { return p < -18.0f; }, Severity::warning, "Low: peak ",
     "Raise the master on the controller or mixer until one track peaks between -10 and -6 dB."},
    {[](float) { return true; }, Severity::ok, "Level good", ""},
}};

} // namespace

std::vector<PreflightFinding> Preflight::run(const PreflightInput& input) {
    const std::string& name = input.sourceName;
    if (!input.sourcePresent) {
        if (input.sourceIsApp)
            return {{Check::source, Severity::blocker, name + " is not running",
                     "Start it again, or pick another source."}};
        return {{Check::source, Severity::blocker, name + " is not connected",
                 "Check the cable, or pick another source."}};
    }
    std::vector<PreflightFinding> findings{
        {Check::source, Severity::ok, name + " connected", ""}, signalOrLevel(input), rate(input)};
    if (auto last = diskOrFolder(input))
        findings.push_back(std::move(*last));
    return findings;
}

PreflightFinding Preflight::signalOrLevel(const PreflightInput& input) {
    // A NaN peak counts as nothing heard rather than as a good level.
    if (!input.peakDB || !(*input.peakDB > noSignalDB)) {
        const std::string& name = input.sourceName;
        return {
            Check::signal, Severity::warning, "No signal yet",
            input.sourceIsApp
                ? "Play a track in " + name +
                      ". If one is playing, check that it plays through the sound server and is not muted."
                : "Play a track. If one is playing, the mix is not reaching " + name +
                      ": the setup guide shows what goes where."};
    }
    const float peak = *input.peakDB;
    const auto& rule = *std::find_if(levelRules.begin(), levelRules.end(),
                                     [&](const LevelRule& r) { return r.applies(peak); });
    std::string title = rule.title;
    // Only Hot and Low end in "peak ", so only they carry the measured value: -2 dB gives "Hot:
    // peak -2 dB".
    if (title.ends_with("peak "))
        title += peakText(peak);
    return {Check::level, rule.severity, std::move(title), rule.advice};
}

PreflightFinding Preflight::rate(const PreflightInput& input) {
    const std::string& name = input.sourceName;
    // Rates no caller produces (NaN, infinity) read as 0 and so block.
    const double rate = std::isfinite(input.sampleRate) ? input.sampleRate : 0;
    const std::string rateText = grouped(rate) + " Hz";
    // Example: 32000 Hz blocks; 48000 Hz and 96000 Hz pass, since only rates below 44100 are
    // refused.
    if (rate < 44100)
        return {Check::sampleRate, Severity::blocker, "Sample rate " + rateText,
                "Set " + name + " to " + NumberFormat::grouped(44100) + " or " +
                    NumberFormat::grouped(48000) + " Hz in the sound settings."};
    // A difference from lastSampleRate warns but does not block, and it is checked only once the
    // rate itself is acceptable.
    if (input.lastSampleRate && *input.lastSampleRate != rate)
        return {Check::sampleRate, Severity::warning,
                "Sample rate changed: " + grouped(*input.lastSampleRate) + " to " + rateText,
                "Another app changed the rate of " + name + ". The take will be recorded at " + rateText +
                    "."};
    return {Check::sampleRate, Severity::ok, "Sample rate " + rateText, ""};
}

std::optional<PreflightFinding> Preflight::diskOrFolder(const PreflightInput& input) {
    // A missing volume outranks disk space: its blocker is returned and free space is not looked
    // at.
    if (input.missingVolume) {
        const std::string& volume = *input.missingVolume;
        return PreflightFinding{Check::folder, Severity::blocker, volume + " is not connected",
                                "The takes folder is on " + volume +
                                    ". Connect it, or choose another folder in Settings."};
    }
    // Without a free-space figure, or with a byte rate below 1, no disk finding is made.
    if (!input.freeBytes || input.bytesPerSecond < 1)
        return std::nullopt;

    // Example: 2,000,000,000 bytes free at 192,000 bytes per second is about 10417 seconds, or 2.9
    // hours. That rounds to "3 hours" and warns. Under an hour, the text counts whole minutes and
    // blocks.
    const double seconds = static_cast<double>(*input.freeBytes) / static_cast<double>(input.bytesPerSecond);
    const double hours = seconds / 3600;
    if (hours < 1) {
        const std::int64_t minutes = whole(seconds / 60);
        return PreflightFinding{Check::disk, Severity::blocker, "Disk almost full",
                                NumberFormat::grouped(minutes) + " " + plural(minutes, "minute", "minutes") +
                                    " of recording " + plural(minutes, "fits", "fit") +
                                    ". Free some space first."};
    }
    const std::int64_t h = whole(std::round(hours));
    // Severity and advice use the unrounded hours, so 3.6 hours reads "4 hours" yet still warns.
    return PreflightFinding{Check::disk, hours < 4 ? Severity::warning : Severity::ok,
                            NumberFormat::grouped(h) + " " + plural(h, "hour", "hours") +
                                " of recording free",
                            hours < 4 ? "Enough for a short set." : ""};
}

std::vector<PreflightFinding> Preflight::noSource(const std::vector<std::string>& choosable) {
    std::string advice;
    if (choosable.empty()) {
        advice = "Connect an audio interface or a controller, or start a DJ app on this computer. The setup "
                 "guide shows what goes where.";
    } else {
        std::string names;
        // Names are joined with ", ", so {"A", "B"} gives "A, B".
        for (std::size_t i = 0; i < choosable.size(); ++i)
            names += (i > 0 ? ", " : "") + choosable[i];
        advice = "Found, but not picked by itself: " + names +
                 ". A microphone records the room, not the mix. If your mix does arrive on one of these, "
                 "choose it in the source menu and Tolvane remembers it. Otherwise the setup guide shows "
                 "what goes where.";
    }
    return {{Check::source, Severity::blocker, "No cabled source or DJ app found", std::move(advice)}};
}

PreflightFinding Preflight::microphoneDenied() {
    return {
        Check::source, Severity::blocker, "Audio inputs out of reach",
        "Linux needs no permission for audio inputs, so something else keeps them from Tolvane. Check in "
        "the sound settings that the input is there and not muted, that \"pactl list short sources\" in a "
        "terminal lists it, and that a sandbox Tolvane runs in (Flatpak, Snap) gives it the sound server. "
        "If the meter stays empty after that, quit and reopen Tolvane."};
}

// Only blockers on source or folder stop a take. A blocking disk or sample-rate finding is shown
// but does not stop recording here.
bool Preflight::canRecord(const std::vector<PreflightFinding>& findings) {
    for (const auto& finding : findings)
        if (finding.severity == Severity::blocker &&
            (finding.check == Check::source || finding.check == Check::folder))
            return false;
    return true;
}

} // namespace tolvane
