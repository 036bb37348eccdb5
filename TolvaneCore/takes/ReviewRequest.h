#pragma once

#include "support/Json.h"
#include "takes/RuqBatch.h"
#include "takes/RuqQuestion.h"
#include "takes/TakeAnalysis.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace tolvane {

/**
    The analysis of one take packed for the outside judge: a summary of the take, its most notable
    moments (at most a given number, the weightiest first picked, then in order of start), each with
    rounded levels and an English sentence or two of facts, the standard review questions and the
    moment kinds each is asked about. Written whole as judge JSON text, or split into one question
    batch per moment with only the questions that apply to it.

    Levels are rounded to 0.1 dB, times to 0.01 s, clipped time to 0.001 s, halves away from zero.
    Pure values and computations; any thread may build, split or write one.
*/
struct ReviewRequest {
    /** The version this code writes. */
    static constexpr std::int64_t currentVersion = 1;

    /** The take as a whole. */
    struct Summary {
        double seconds = 0;
        std::optional<double> loudnessLUFS;
        /** The median of the per-second levels above −60 dB (the upper one of an even count). */
        std::optional<double> typicalLevelDB;
        double clipsPerHour = 0; ///< every clip moment of the take, picked or not
        double deadAirSeconds = 0;

        bool operator==(const Summary&) const = default;
    };

    /** One picked moment. */
    struct Item {
        std::int64_t id = 0; ///< position in `moments`, from 0
        TakeAnalysis::Moment::Kind kind = TakeAnalysis::Moment::Kind::clip;
        double start = 0;
        double duration = 0;
        std::optional<double> levelBeforeDB;
        double levelDuringDB = 0;
        std::optional<double> levelAfterDB;
        std::optional<double> changeDB; ///< during minus before; absent exactly when before is
        double peakDB = 0;
        std::optional<double> clippedSeconds; ///< clips only
        std::string facts;

        bool operator==(const Item&) const = default;
    };

    /** The state of one review batch: the take and one of its moments. */
    struct MomentState {
        Summary take;
        Item moment;

        bool operator==(const MomentState&) const = default;
    };

    std::int64_t version = currentVersion;
    Summary take;
    std::vector<Item> moments;
    std::map<std::string, RuqQuestion> questions;
    std::map<std::string, std::vector<TakeAnalysis::Moment::Kind>>
        applies; ///< kinds in clip, drop, silence, jump order

    ReviewRequest() = default;
    /** Keeps at most `limit` moments of `analysis` (none for 0 or less); relies on them being in order of
     * start. */
    ReviewRequest(const TakeAnalysis& analysis, std::int64_t limit);

    /** One batch per moment, in order, each with the questions that apply to its kind (maybe none). */
    std::vector<RuqBatch<MomentState>> batches() const;
    /** The whole request as judge JSON text; throws JsonError when a number is not finite. */
    std::string json() const;

    bool operator==(const ReviewRequest&) const = default;
};

/** Absent optionals leave their keys out. */
void to_json(JsonValue& json, const ReviewRequest::Summary& summary);
void from_json(const JsonValue& json, ReviewRequest::Summary& summary);
void to_json(JsonValue& json, const ReviewRequest::Item& item);
void from_json(const JsonValue& json, ReviewRequest::Item& item);
void to_json(JsonValue& json, const ReviewRequest::MomentState& state);
void from_json(const JsonValue& json, ReviewRequest::MomentState& state);
void to_json(JsonValue& json, const ReviewRequest& request);
/** Reads "version" as written; throws JsonError for a missing key or a value of the wrong kind. */
void from_json(const JsonValue& json, ReviewRequest& request);

} // namespace tolvane
