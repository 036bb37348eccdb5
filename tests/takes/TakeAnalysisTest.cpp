/*
 * Checks TakeAnalysis as plain data: option defaults, values derived from its moments and
 * silences, moment ids and level change, the mapping between kinds and their texts, and its JSON
 * form. The two helpers build one fixed moment and a sample analysis with two clip moments, one
 * silence and one drop, and the expected numbers are traced from them. The JSON tests round-trip
 * through Json::compact and Json::parse, then check that damaged documents and non-finite numbers
 * are refused with JsonError.
 */
#include "takes/TakeAnalysis.h"

#include <gtest/gtest.h>

#include <limits>

using namespace tolvane;

namespace {

using Kind = TakeAnalysis::Moment::Kind;

// Builds a moment with fixed levels and duration. Only clip moments get clipped seconds. Passing
// nullopt for `before` leaves the level before absent.
TakeAnalysis::Moment moment(Kind kind, double start, std::optional<float> before = -18.5f) {
    TakeAnalysis::Moment m;
    m.kind = kind;
    m.start = start;
    m.duration = 2.25;
    m.levelBeforeDB = before;
    m.levelDuringDB = -30.1f;
    m.levelAfterDB = -17.75f;
    m.peakDB = -0.1f;
    m.clippedSeconds = kind == Kind::clip ? 0.125 : 0;
    return m;
}

// Holds two clip moments out of four, and silences of 4.5 and 2 seconds; the tests below derive
// their expected values from these.
TakeAnalysis sampleAnalysis() {
    TakeAnalysis a;
    a.seconds = 1800;
    a.sampleRate = 44100;
    a.channels = 2;
    a.rmsDB = {-20.3f, -120, 0.1f};
    a.peakDB = {-3.2f, -120, 0};
    a.clips = {{12.5, 0.01}, {13, 0.2}};
    a.clippedSamples = 1234;
    a.silences = {{100, 4.5}, {200, 2}};
    a.loudness = -14.25;
    a.moments = {moment(Kind::clip, 12.5), moment(Kind::silence, 100, std::nullopt),
                 moment(Kind::drop, 150.75), moment(Kind::clip, 300)};
    return a;
}

} // namespace

TEST(TakeAnalysis, OptionsDefaults) {
    const TakeAnalysis::Options o;
    EXPECT_EQ(o.silenceDB, -50.0f);
    EXPECT_EQ(o.minSilence, 2.0);
    EXPECT_EQ(o.dropDB, 6.0f);
    EXPECT_EQ(o.minDrop, 1.5);
    EXPECT_EQ(o.maxDrop, 30.0);
    EXPECT_EQ(o.clipGap, 0.05);
    EXPECT_EQ(o.clipGroup, 2.0);
    EXPECT_EQ(o.context, 3.0);
    EXPECT_EQ(o.outro, 60.0);
    EXPECT_EQ(TakeAnalysis::version, 1);
}

TEST(TakeAnalysis, DerivedValues) {
    const auto a = sampleAnalysis();
    // Two of the four moments are clips, and the dead air is the sum of the silence lengths: 4.5 +
    // 2 = 6.5.
    EXPECT_EQ(a.clipMoments(), 2);
    EXPECT_EQ(a.deadAirSeconds(), 6.5);
    // A third clip moment over 1800 seconds, half an hour, gives 3 / 0.5 = 6 per hour; a
    // zero-length take gives 0 instead of a division by zero.
    auto three = a;
    three.moments.push_back(moment(Kind::clip, 400));
    EXPECT_EQ(three.clipsPerHour(), 6);
    three.seconds = 0;
    EXPECT_EQ(three.clipsPerHour(), 0);
    // A run ends at its start plus its length: 1.5 + 2.25 = 3.75.
    EXPECT_EQ(TakeAnalysis::Run({1.5, 2.25}).end(), 3.75);
}

TEST(TakeAnalysis, MomentIdAndChange) {
    // The id joins the kind's text and the start in whole milliseconds, rounded: 754.2386 s gives
    // 754239, and 0.0005 s rounds up to 1.
    EXPECT_EQ(moment(Kind::drop, 754.2386).id(), "drop-754239");
    EXPECT_EQ(moment(Kind::silence, 0.0005).id(), "silence-1");
    EXPECT_EQ(moment(Kind::jump, 0).id(), "jump-0");
    // The change is the level during minus the level before; with no level before there is no
    // change.
    EXPECT_FLOAT_EQ(*moment(Kind::clip, 1).changeDB(), -30.1f - -18.5f);
    EXPECT_FALSE(moment(Kind::clip, 1, std::nullopt).changeDB());
}

TEST(TakeAnalysis, KindTexts) {
    const std::pair<Kind, const char*> texts[] = {
        {Kind::clip, "clip"}, {Kind::drop, "drop"}, {Kind::silence, "silence"}, {Kind::jump, "jump"}};
    // allCases lists the four kinds in this order, and each kind's text reads back to the same
    // kind.
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(TakeAnalysis::Moment::allCases[i], texts[i].first);
        EXPECT_EQ(toString(texts[i].first), texts[i].second);
        EXPECT_EQ(momentKindFromString(texts[i].second), texts[i].first);
    }
    // Parsing is exact: another letter case, an empty string, a plural or an unknown word gives no
    // kind.
    for (const char* other : {"Clip", "", "drops", "rise"})
        EXPECT_FALSE(momentKindFromString(other)) << other;
}

TEST(TakeAnalysis, JsonRoundTrip) {
    // A filled analysis and a default one must both read back equal. Without loudness the key is
    // left out, and the document still round-trips.
    for (auto analysis : {sampleAnalysis(), TakeAnalysis{}}) {
        const auto json = JsonValue(analysis);
        const auto back = Json::parse(Json::compact(json)).get<TakeAnalysis>();
        EXPECT_EQ(back, analysis);
        analysis.loudness.reset();
        EXPECT_FALSE(JsonValue(analysis).contains("loudness"));
        EXPECT_EQ(Json::parse(Json::compact(JsonValue(analysis))).get<TakeAnalysis>(), analysis);
    }
    const auto json = JsonValue(sampleAnalysis());
    EXPECT_EQ(json["rmsDB"][0], -20.3); // shortest decimal of the 32-bit value
    EXPECT_EQ(json["loudness"], -14.25);
    EXPECT_EQ(json["moments"][0]["kind"], "clip");
}

TEST(TakeAnalysis, MomentJsonLeavesAbsentLevelsOut) {
    auto m = moment(Kind::silence, 3, std::nullopt);
    m.levelAfterDB.reset();
    const auto json = JsonValue(m);
    EXPECT_FALSE(json.contains("levelBeforeDB"));
    EXPECT_FALSE(json.contains("levelAfterDB"));
    // With both optional levels absent, only six keys are written, and reading them back still
    // gives the same moment.
    EXPECT_EQ(json.size(), 6u);
    EXPECT_EQ(json.get<TakeAnalysis::Moment>(), m);
}

TEST(TakeAnalysis, RefusesDamagedJson) {
    const auto good = JsonValue(sampleAnalysis());
    const auto damaged = [&](auto change) {
        auto json = good;
        change(json);
        return json;
    };
    // Each case changes one thing in a good document: an unknown kind or a numeric one, a missing
    // required key, a fractional channel count, a number written as text, a boolean loudness, a
    // silence replaced by a two-number array, or an empty object.
    const JsonValue cases[] = {
        damaged([](JsonValue& j) { j["moments"][1]["kind"] = "rise"; }),
        damaged([](JsonValue& j) { j["moments"][1]["kind"] = 1; }),
        damaged([](JsonValue& j) { j["moments"][0].erase("peakDB"); }),
        damaged([](JsonValue& j) { j.erase("clips"); }),
        damaged([](JsonValue& j) { j["channels"] = 2.5; }),
        damaged([](JsonValue& j) { j["rmsDB"][1] = "-120"; }),
        damaged([](JsonValue& j) { j["loudness"] = true; }),
        damaged([](JsonValue& j) {
            j["silences"][0] = JsonValue::array({1, 2});
        }),
        JsonValue::object(),
    };
    for (const auto& json : cases)
        EXPECT_THROW(json.get<TakeAnalysis>(), JsonError) << json.dump();
}

// JSON has no numbers for NaN or infinity, so writing either one throws instead of producing a
// document that would not parse.
TEST(TakeAnalysis, NonFiniteValuesAreNotWritten) {
    auto a = sampleAnalysis();
    a.rmsDB[1] = std::numeric_limits<float>::quiet_NaN();
    EXPECT_THROW(Json::compact(JsonValue(a)), JsonError);
    a = sampleAnalysis();
    a.loudness = -std::numeric_limits<double>::infinity();
    EXPECT_THROW(Json::compact(JsonValue(a)), JsonError);
}
