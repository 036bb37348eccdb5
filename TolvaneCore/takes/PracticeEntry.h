#pragma once

#include "support/Iso8601.h"
#include "support/Json.h"
#include "takes/Take.h"
#include "takes/TakeAnalysis.h"

#include <cstdint>
#include <optional>
#include <string>

namespace tolvane {

/**
    One analysed take in the practice log: how long it ran, how often it clipped, how much dead air
    it had, how loud it was, and the star the user gave it. The take's file name is its identity.
    Only the star changes after an entry is made. A plain value.
*/
struct PracticeEntry {
    std::string take; ///< the take's file name with its extension
    SystemTime recorded;
    double seconds = 0;
    std::int64_t clips = 0; ///< clipped moments
    double deadAirSeconds = 0;
    std::optional<double> loudnessLUFS;
    std::optional<std::int64_t> star; ///< 1 to 5 through PracticeLog::setStar; absent when unrated

    PracticeEntry() = default;
    PracticeEntry(std::string take, SystemTime recorded, double seconds, std::int64_t clips,
                  double deadAirSeconds, std::optional<double> loudnessLUFS,
                  std::optional<std::int64_t> star = std::nullopt);
    /** The unrated entry of `take`: its file name and creation date, and the analysis's figures. */
    PracticeEntry(const Take& take, const TakeAnalysis& analysis);

    const std::string& id() const { return take; }
    /** Clipped moments per hour of take; 0 for a take of no length. */
    double clipsPerHour() const;

    bool operator==(const PracticeEntry&) const = default;
};

/** "recorded" as seconds since 1970 with a fraction; absent loudness and star leave their keys out. */
void to_json(JsonValue& json, const PracticeEntry& entry);
/** Throws JsonError for a missing key, a value of the wrong kind or a date SystemTime cannot hold. */
void from_json(const JsonValue& json, PracticeEntry& entry);

} // namespace tolvane
