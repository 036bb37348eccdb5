/*
 * Derives summary figures from a TakeAnalysis and converts it to and from JSON. Moment kinds go to
 * and from their lowercase names through one switch. Each record is built as a whole object before
 * being assigned, with numbers written through Json::finite or Json::finite32. Reading requires an
 * object and every key except the optional levelBeforeDB, levelAfterDB and loudness, which are
 * omitted when empty and read as empty when missing. Errors surface as JsonError from the Json
 * helpers.
 */
#include "takes/TakeAnalysis.h"

#include "support/Rounding.h"

#include <algorithm>

namespace tolvane {
namespace {

// Each level goes through Json::finite32, like every other float written in this file.
JsonValue levelList(const std::vector<float>& levels) {
    auto json = JsonValue::array();
    for (const float level : levels)
        json.push_back(Json::finite32(level));
    return json;
}

// `key` is both the member read and the name used in error messages.
std::vector<float> readLevelList(const JsonValue& object, const char* key) {
    std::vector<float> levels;
    for (const auto& value : Json::array(Json::member(object, key), key))
        levels.push_back(Json::asNumber32(value, key));
    return levels;
}

template <typename Record>
std::vector<Record> readList(const JsonValue& object, const char* key) {
    // Each element is read through the from_json defined below for Run or Moment.
    std::vector<Record> records;
    for (const auto& value : Json::array(Json::member(object, key), key))
        records.push_back(value.get<Record>());
    return records;
}

std::optional<float> optionalNumber32(const JsonValue& object, const char* key) {
    const auto* value = Json::optionalMember(object, key);
    return value ? std::optional(Json::asNumber32(*value, key)) : std::nullopt;
}

} // namespace

std::string TakeAnalysis::Moment::id() const {
    // The kind and the start in whole milliseconds: a drop at 12.5 seconds gives "drop-12500".
    return std::string(toString(kind)) + "-" + std::to_string(Rounding::toCount(start * 1000));
}

std::optional<float> TakeAnalysis::Moment::changeDB() const {
    // There is no change without a level before. For example, −20 dB before and −8 during gives
    // 12.
    if (!levelBeforeDB)
        return std::nullopt;
    return levelDuringDB - *levelBeforeDB;
}

std::int64_t TakeAnalysis::clipMoments() const {
    return std::count_if(moments.begin(), moments.end(),
                         [](const Moment& m) { return m.kind == Moment::Kind::clip; });
}

double TakeAnalysis::deadAirSeconds() const {
    double total = 0;
    for (const auto& silence : silences)
        total += silence.duration;
    return total;
}

double TakeAnalysis::clipsPerHour() const {
    // Clips per hour of audio: 3 clips in 1800 seconds gives 6. A length of zero or less gives 0
    // instead of dividing.
    return seconds > 0 ? static_cast<double>(clipMoments()) / (seconds / 3600) : 0;
}

std::string_view toString(TakeAnalysis::Moment::Kind kind) {
    using Kind = TakeAnalysis::Moment::Kind;
    switch (kind) {
    case Kind::clip:
        return "clip";
    case Kind::drop:
        return "drop";
    case Kind::silence:
        return "silence";
    case Kind::jump:
        return "jump";
    }
    // Reached only for a value that is none of the four enumerators.
    return "clip";
}

std::optional<TakeAnalysis::Moment::Kind> momentKindFromString(std::string_view text) {
    // Matches the exact names that toString gives, so writing and reading use the same texts, and
    // any other text gives nothing.
    for (const auto kind : TakeAnalysis::Moment::allCases)
        if (toString(kind) == text)
            return kind;
    return std::nullopt;
}

void to_json(JsonValue& json, TakeAnalysis::Moment::Kind kind) {
    json = std::string(toString(kind));
}

void from_json(const JsonValue& json, TakeAnalysis::Moment::Kind& kind) {
    const auto text = Json::asString(json, "kind");
    const auto parsed = momentKindFromString(text);
    if (!parsed)
        throw JsonError("unknown moment kind \"" + text + "\"");
    kind = *parsed;
}

void to_json(JsonValue& json, const TakeAnalysis::Run& run) {
    // Built aside: a value refused half-way must not leave a half-built object behind.
    JsonValue out = JsonValue::object();
    out["start"] = Json::finite(run.start);
    out["duration"] = Json::finite(run.duration);
    json = std::move(out);
}

void from_json(const JsonValue& json, TakeAnalysis::Run& run) {
    // Called only for its check that `json` is an object before members are read.
    Json::object(json, "run");
    run.start = Json::number(json, "start");
    run.duration = Json::number(json, "duration");
}

void to_json(JsonValue& json, const TakeAnalysis::Moment& m) {
    JsonValue out = JsonValue::object();
    out["kind"] = m.kind;
    out["start"] = Json::finite(m.start);
    out["duration"] = Json::finite(m.duration);
    // The levels before and after are written only when present, and reading treats their absence
    // as empty.
    if (m.levelBeforeDB)
        out["levelBeforeDB"] = Json::finite32(*m.levelBeforeDB);
    out["levelDuringDB"] = Json::finite32(m.levelDuringDB);
    if (m.levelAfterDB)
        out["levelAfterDB"] = Json::finite32(*m.levelAfterDB);
    out["peakDB"] = Json::finite32(m.peakDB);
    out["clippedSeconds"] = Json::finite(m.clippedSeconds);
    json = std::move(out);
}

void from_json(const JsonValue& json, TakeAnalysis::Moment& m) {
    Json::object(json, "moment");
    // Goes through the kind's from_json above, so an unknown name throws JsonError.
    m.kind = Json::member(json, "kind").get<TakeAnalysis::Moment::Kind>();
    m.start = Json::number(json, "start");
    m.duration = Json::number(json, "duration");
    m.levelBeforeDB = optionalNumber32(json, "levelBeforeDB");
    m.levelDuringDB = Json::number32(json, "levelDuringDB");
    m.levelAfterDB = optionalNumber32(json, "levelAfterDB");
    m.peakDB = Json::number32(json, "peakDB");
    m.clippedSeconds = Json::number(json, "clippedSeconds");
}

void to_json(JsonValue& json, const TakeAnalysis& a) {
    JsonValue out = JsonValue::object();
    out["seconds"] = Json::finite(a.seconds);
    out["sampleRate"] = Json::finite(a.sampleRate);
    // Channels are an integer and are written as they are.
    out["channels"] = a.channels;
    out["rmsDB"] = levelList(a.rmsDB);
    out["peakDB"] = levelList(a.peakDB);
    out["clips"] = a.clips;
    out["clippedSamples"] = a.clippedSamples;
    out["silences"] = a.silences;
    // Loudness is omitted when empty; the reader's optionalNumber reads a missing key back as
    // empty.
    if (a.loudness)
        out["loudness"] = Json::finite(*a.loudness);
    out["moments"] = a.moments;
    json = std::move(out);
}

void from_json(const JsonValue& json, TakeAnalysis& a) {
    Json::object(json, "analysis");
    a.seconds = Json::number(json, "seconds");
    a.sampleRate = Json::number(json, "sampleRate");
    a.channels = Json::integer(json, "channels");
    a.rmsDB = readLevelList(json, "rmsDB");
    a.peakDB = readLevelList(json, "peakDB");
    a.clips = readList<TakeAnalysis::Run>(json, "clips");
    a.clippedSamples = Json::integer(json, "clippedSamples");
    a.silences = readList<TakeAnalysis::Run>(json, "silences");
    a.loudness = Json::optionalNumber(json, "loudness");
    a.moments = readList<TakeAnalysis::Moment>(json, "moments");
}

} // namespace tolvane
