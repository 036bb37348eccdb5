/*
 * Turns a TakeAnalysis into a ReviewRequest: summarize rounds the take's figures, pick ranks
 * moments by priority and keeps the top `limit` in start order, and item rounds each kept moment
 * and writes its facts sentence from the rounded numbers. batches then pairs each item with the
 * questions whose applies entry lists its kind. The JSON functions write absent optionals as
 * missing keys and read them back the same way.
 */
#include "takes/ReviewRequest.h"

#include "support/JsonEncoded.h"
#include "support/NumberFormat.h"
#include "takes/JudgeJson.h"
#include "takes/ReviewQuestions.h"

#include <algorithm>
#include <cmath>

namespace tolvane {
namespace {

using Moment = TakeAnalysis::Moment;
using Kind = Moment::Kind;

double rounded(double value, double scale) {
    // std::round takes halves away from zero: tenths(−3.25) scales to −32.5, rounds to −33 and
    // gives −3.3.
    return std::round(value * scale) / scale;
}
double tenths(double value) {
    return rounded(value, 10);
}
std::optional<double> tenths(std::optional<float> value) {
    // The float is widened to double before rounding.
    return value ? std::optional(tenths(static_cast<double>(*value))) : std::nullopt;
}
double hundredths(double value) {
    return rounded(value, 100);
}

/** How much a moment needs a listener's judgement, from its unrounded values. */
double priority(const Moment& moment) {
    // The level change against the level before; a moment with no level before counts as no
    // change.
    const double d = moment.levelBeforeDB
                         ? static_cast<double>(std::fabs(moment.levelDuringDB - *moment.levelBeforeDB))
                         : 0;
    switch (moment.kind) {
    case Kind::clip:
        // A clip scores at least 3 even with no clipped time: 0.2 clipped seconds give 0.2·10 + 3
        // = 5.
        return moment.clippedSeconds * 10 + 3;
    case Kind::drop:
        // Duration counts up to 10 s. A 4 s drop of 12 dB gives 4 · (12 / 6) / 1.5 ≈ 5.33.
        return std::min(moment.duration, 10.0) * (d / 6) / 1.5;
    case Kind::silence:
        // An 8 s silence gives 4.
        return moment.duration * 0.5;
    case Kind::jump:
        // A 12 dB jump gives 2, whatever its duration.
        return d / 6;
    }
    // Reached only for a kind outside the four handled above.
    return 0;
}

std::vector<Moment> pick(const std::vector<Moment>& moments, std::int64_t limit) {
    if (limit <= 0)
        return {};
    // With room for every moment, none are ranked and the input order is kept as it is.
    if (static_cast<std::uint64_t>(limit) >= moments.size())
        return moments;
    std::vector<std::pair<double, const Moment*>> ranked;
    for (const auto& moment : moments)
        ranked.emplace_back(priority(moment), &moment);
    // Highest priority first; stable, so ties keep their input order and the earlier start wins a
    // cut at the limit.
    std::stable_sort(ranked.begin(), ranked.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });
    // For example, priorities 1, 5, 3 with a limit of 2 keep 5 and 3, which the next sort puts
    // back in start order.
    ranked.resize(static_cast<std::size_t>(limit));
    std::stable_sort(ranked.begin(), ranked.end(),
                     [](const auto& a, const auto& b) { return a.second->start < b.second->start; });
    std::vector<Moment> kept;
    for (const auto& [ignored, moment] : ranked)
        kept.push_back(*moment);
    return kept;
}

std::optional<double> typicalLevel(const std::vector<float>& levels) {
    std::vector<float> audible;
    // Levels of −60 dB and below count as silence and are left out of the median.
    for (const float level : levels)
        if (level > -60)
            audible.push_back(level);
    if (audible.empty())
        return std::nullopt;
    std::sort(audible.begin(), audible.end());
    // Sorted, index size/2 is the middle of an odd count and the upper middle of an even one: for
    // four levels it is the third.
    return tenths(static_cast<double>(audible[audible.size() / 2]));
}

ReviewRequest::Summary summarize(const TakeAnalysis& analysis) {
    ReviewRequest::Summary summary;
    summary.seconds = tenths(analysis.seconds);
    summary.loudnessLUFS = analysis.loudness ? std::optional(tenths(*analysis.loudness)) : std::nullopt;
    summary.typicalLevelDB = typicalLevel(analysis.rmsDB);
    summary.clipsPerHour =
        analysis.seconds > 0 ? tenths(static_cast<double>(analysis.clipMoments()) / (analysis.seconds / 3600))
                             : 0;
    summary.deadAirSeconds = tenths(analysis.deadAirSeconds());
    return summary;
}

std::string seconds(double value) {
    return NumberFormat::fixed(value, 2) + " s";
}

std::string level(std::optional<double> value) {
    // An absent level is written as text rather than a number, since it only happens at the ends
    // of the take.
    return value ? NumberFormat::fixed(*value, 1) + " dBFS" : "nothing (edge of the take)";
}

std::string facts(const ReviewRequest::Item& item, double takeSeconds) {
    const std::string opening =
        "At " + seconds(item.start) + " of a " + NumberFormat::fixed(takeSeconds, 1) + " s take";
    const std::string around =
        "The level is " + level(item.levelBeforeDB) + " before and " + level(item.levelAfterDB) + " after.";
    switch (item.kind) {
    case Kind::clip:
        return opening + ", the signal hits full scale for " + seconds(item.clippedSeconds.value_or(0)) +
               " in total within " + seconds(item.duration) + ". The level there is " +
               level(item.levelDuringDB) + ", peak " + level(item.peakDB) + ". " + around;
    case Kind::silence:
        return opening + ", there is silence for " + seconds(item.duration) + ". " + around;
    case Kind::drop:
        return opening + ", the level falls from " + level(item.levelBeforeDB) + " to " +
               level(item.levelDuringDB) + " for " + seconds(item.duration) + ", then returns to " +
               level(item.levelAfterDB) + ".";
    case Kind::jump: {
        // Only a known lower level before counts as a rise; with no level before, the sentence
        // says the level falls.
        const bool rises = item.levelBeforeDB && *item.levelBeforeDB < item.levelDuringDB;
        return opening + ", the level " + (rises ? "rises" : "falls") + " from " + level(item.levelBeforeDB) +
               " to " + level(item.levelDuringDB) + " and holds for " + seconds(item.duration) +
               ". After that it is " + level(item.levelAfterDB) + ".";
    }
    }
    // Reached only for a kind outside the four handled above.
    return opening + ".";
}

ReviewRequest::Item item(const Moment& moment, std::int64_t id, double takeSeconds) {
    ReviewRequest::Item item;
    item.id = id;
    item.kind = moment.kind;
    item.start = hundredths(moment.start);
    item.duration = hundredths(moment.duration);
    item.levelBeforeDB = tenths(moment.levelBeforeDB);
    item.levelDuringDB = tenths(static_cast<double>(moment.levelDuringDB));
    item.levelAfterDB = tenths(moment.levelAfterDB);
    item.changeDB = tenths(moment.changeDB());
    item.peakDB = tenths(static_cast<double>(moment.peakDB));
    // Only clips carry clipped time, and it keeps three decimals since it can be a few
    // milliseconds.
    if (moment.kind == Kind::clip)
        item.clippedSeconds = rounded(moment.clippedSeconds, 1000);
    // Built last, from the rounded fields, so the sentence states the same numbers the item sends.
    item.facts = facts(item, takeSeconds);
    return item;
}

void putOptional(JsonValue& json, const char* key, const std::optional<double>& value) {
    // An absent value writes no key at all.
    if (value)
        json[key] = Json::finite(*value);
}

} // namespace

ReviewRequest::ReviewRequest(const TakeAnalysis& analysis, std::int64_t limit)
    : take(summarize(analysis)), questions(ReviewQuestions::all()) {
    const auto kept = pick(analysis.moments, limit);
    for (std::size_t i = 0; i < kept.size(); ++i)
        moments.push_back(item(kept[i], static_cast<std::int64_t>(i), take.seconds));
    for (const auto& [name, kinds] : ReviewQuestions::applies())
        applies[name] =
            std::vector<Kind>(kinds.begin(), kinds.end()); // a set of kinds is in declaration order
}

std::vector<RuqBatch<ReviewRequest::MomentState>> ReviewRequest::batches() const {
    std::vector<RuqBatch<MomentState>> made;
    for (const auto& moment : moments) {
        // Each batch holds its own copy of the take summary and the moment, so batches outlive the
        // request.
        RuqBatch<MomentState> batch{MomentState{take, moment}, {}};
        for (const auto& [name, question] : questions) {
            const auto kinds = applies.find(name);
            // A question is asked only when its name has an applies entry that lists the moment's
            // kind; other questions are left out of the batch.
            if (kinds != applies.end() &&
                std::ranges::find(kinds->second, moment.kind) != kinds->second.end())
                batch.questions.emplace(name, question);
        }
        made.push_back(std::move(batch));
    }
    return made;
}

std::string ReviewRequest::json() const {
    return JudgeJson::text(Json::encoded(*this));
}

void to_json(JsonValue& json, const ReviewRequest::Summary& summary) {
    json = JsonValue::object();
    json["seconds"] = Json::finite(summary.seconds);
    putOptional(json, "loudnessLUFS", summary.loudnessLUFS);
    putOptional(json, "typicalLevelDB", summary.typicalLevelDB);
    json["clipsPerHour"] = Json::finite(summary.clipsPerHour);
    json["deadAirSeconds"] = Json::finite(summary.deadAirSeconds);
}

void from_json(const JsonValue& json, ReviewRequest::Summary& summary) {
    summary.seconds = Json::number(json, "seconds");
    summary.loudnessLUFS = Json::optionalNumber(json, "loudnessLUFS");
    summary.typicalLevelDB = Json::optionalNumber(json, "typicalLevelDB");
    summary.clipsPerHour = Json::number(json, "clipsPerHour");
    summary.deadAirSeconds = Json::number(json, "deadAirSeconds");
}

void to_json(JsonValue& json, const ReviewRequest::Item& item) {
    json = JsonValue::object();
    json["id"] = item.id;
    json["kind"] = item.kind;
    json["start"] = Json::finite(item.start);
    json["duration"] = Json::finite(item.duration);
    putOptional(json, "levelBeforeDB", item.levelBeforeDB);
    json["levelDuringDB"] = Json::finite(item.levelDuringDB);
    putOptional(json, "levelAfterDB", item.levelAfterDB);
    putOptional(json, "changeDB", item.changeDB);
    json["peakDB"] = Json::finite(item.peakDB);
    putOptional(json, "clippedSeconds", item.clippedSeconds);
    json["facts"] = item.facts;
}

void from_json(const JsonValue& json, ReviewRequest::Item& item) {
    item.id = Json::integer(json, "id");
    item.kind = Json::member(json, "kind").get<Kind>();
    item.start = Json::number(json, "start");
    item.duration = Json::number(json, "duration");
    item.levelBeforeDB = Json::optionalNumber(json, "levelBeforeDB");
    item.levelDuringDB = Json::number(json, "levelDuringDB");
    item.levelAfterDB = Json::optionalNumber(json, "levelAfterDB");
    item.changeDB = Json::optionalNumber(json, "changeDB");
    item.peakDB = Json::number(json, "peakDB");
    item.clippedSeconds = Json::optionalNumber(json, "clippedSeconds");
    item.facts = Json::string(json, "facts");
}

void to_json(JsonValue& json, const ReviewRequest::MomentState& state) {
    json = JsonValue::object();
    json["take"] = Json::encoded(state.take);
    json["moment"] = Json::encoded(state.moment);
}

void from_json(const JsonValue& json, ReviewRequest::MomentState& state) {
    state.take = Json::member(json, "take").get<ReviewRequest::Summary>();
    state.moment = Json::member(json, "moment").get<ReviewRequest::Item>();
}

void to_json(JsonValue& json, const ReviewRequest& request) {
    json = JsonValue::object();
    json["version"] = request.version;
    json["take"] = Json::encoded(request.take);
    json["moments"] = JsonValue::array();
    for (const auto& moment : request.moments)
        json["moments"].push_back(Json::encoded(moment));
    json["questions"] = JsonValue::object();
    for (const auto& [name, question] : request.questions)
        json["questions"][name] = question;
    json["applies"] = JsonValue::object();
    for (const auto& [name, kinds] : request.applies)
        json["applies"][name] = kinds;
}

void from_json(const JsonValue& json, ReviewRequest& request) {
    // Everything is read into a fresh request and assigned only at the end, so a throw partway
    // through leaves `request` as it was.
    ReviewRequest read;
    read.version = Json::integer(json, "version");
    read.take = Json::member(json, "take").get<ReviewRequest::Summary>();
    for (const auto& item : Json::array(Json::member(json, "moments"), "moments"))
        read.moments.push_back(item.get<ReviewRequest::Item>());
    for (const auto& [name, question] : Json::object(Json::member(json, "questions"), "questions").items())
        read.questions.emplace(name, question.get<RuqQuestion>());
    for (const auto& [name, kinds] : Json::object(Json::member(json, "applies"), "applies").items()) {
        auto& list = read.applies[name];
        for (const auto& kind : Json::array(kinds, "applies"))
            list.push_back(kind.get<Kind>());
    }
    request = std::move(read);
}

} // namespace tolvane
