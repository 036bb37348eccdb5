/*
 * Builds practice-log entries from a take and its analysis and converts them to and from JSON.
 * Dates are written as fractional seconds since 1970 and read back the same way, each direction
 * splitting whole seconds from the fraction so sub-second parts survive. Reading a non-finite
 * date, or one outside what SystemTime can hold, throws JsonError.
 */
#include "takes/PracticeEntry.h"

#include <cmath>

namespace tolvane {
namespace {

// Whole seconds and the fraction apart: dividing nanoseconds as one double would blur a quarter
// second into 0.2499998.
double secondsSince1970(SystemTime time) {
    const auto whole = std::chrono::floor<std::chrono::seconds>(time);
    const auto fraction = std::chrono::duration<double>(time - whole);
    return static_cast<double>(whole.time_since_epoch().count()) + fraction.count();
}

SystemTime dateFromSeconds(double seconds) {
    // About 292 years either side of 1970 fit in SystemTime's nanoseconds.
    if (!std::isfinite(seconds) || std::fabs(seconds) > 9.2e9)
        throw JsonError("recorded is not a date");
    // Floor rather than truncation, so -1.25 becomes -2 whole seconds plus 0.75, keeping the
    // fraction non-negative just as secondsSince1970 builds it.
    const double whole = std::floor(seconds);
    return SystemTime(std::chrono::seconds(static_cast<std::int64_t>(whole))) +
           std::chrono::round<SystemTime::duration>(std::chrono::duration<double>(seconds - whole));
}

} // namespace

PracticeEntry::PracticeEntry(std::string take, SystemTime recorded, double seconds, std::int64_t clips,
                             double deadAirSeconds, std::optional<double> loudnessLUFS,
                             std::optional<std::int64_t> star)
    : take(std::move(take)), recorded(recorded), seconds(seconds), clips(clips),
      deadAirSeconds(deadAirSeconds), loudnessLUFS(loudnessLUFS), star(star) {}

// Delegates with the star left at its default, so a fresh entry is always unrated.
PracticeEntry::PracticeEntry(const Take& take, const TakeAnalysis& analysis)
    : PracticeEntry(take.url.filename().string(), take.created, analysis.seconds, analysis.clipMoments(),
                    analysis.deadAirSeconds(), analysis.loudness) {}

double PracticeEntry::clipsPerHour() const {
    // Scales the count to one hour: 3 clips over 1800 s gives 3 / 0.5 = 6; a length of 0 or below
    // returns 0 instead of dividing by it.
    return seconds > 0 ? static_cast<double>(clips) / (seconds / 3600) : 0;
}

void to_json(JsonValue& json, const PracticeEntry& entry) {
    json = JsonValue::object();
    json["take"] = entry.take;
    json["recorded"] = Json::finite(secondsSince1970(entry.recorded));
    json["seconds"] = Json::finite(entry.seconds);
    json["clips"] = entry.clips;
    json["deadAirSeconds"] = Json::finite(entry.deadAirSeconds);
    // An absent value leaves its key out, which from_json reads back as absent through its
    // optional getters.
    if (entry.loudnessLUFS)
        json["loudnessLUFS"] = Json::finite(*entry.loudnessLUFS);
    if (entry.star)
        json["star"] = *entry.star;
}

void from_json(const JsonValue& json, PracticeEntry& entry) {
    entry.take = Json::string(json, "take");
    entry.recorded = dateFromSeconds(Json::number(json, "recorded"));
    entry.seconds = Json::number(json, "seconds");
    entry.clips = Json::integer(json, "clips");
    entry.deadAirSeconds = Json::number(json, "deadAirSeconds");
    entry.loudnessLUFS = Json::optionalNumber(json, "loudnessLUFS");
    entry.star = Json::optionalInteger(json, "star");
}

} // namespace tolvane
