/*
 * Tests the CaptureStats record: its JSON writing and reading, the rules for optional, required
 * and badly typed keys, and the derived values seconds, deviationPercent, peakDB, missingFrames
 * and writeFailed at their edges. Most tests start from fullStats, which sets every optional
 * field, and change one thing on a copy. JSON is built through JsonValue or to_json and read back
 * with get<CaptureStats>, which throws JsonError on any rejected document.
 */
#include "capture/CaptureStats.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace tolvane;

namespace {

// Every optional field is set here, so the JSON carries all 16 keys: the 11 always written plus
// writeErrors, fileFrames, clockChecked, steadyTone and droppedCallbacks.
CaptureStats fullStats() {
    CaptureStats s;
    s.sampleRate = 48000;
    s.channels = 2;
    s.frames = 480000;
    s.discontinuities = 1;
    s.lostFrames = 512;
    s.audioSpan = 9.99;
    s.hostSpan = 10.0;
    s.peak = 0.1f;
    s.deviceLost = true;
    s.writeErrors = 0;
    s.fileFrames = 480000;
    s.clockChecked = true;
    s.steadyTone = false;
    s.droppedCallbacks = 0;
    return s;
}

} // namespace

TEST(CaptureStats, JsonRoundTripKeepsEveryField) {
    const auto json = JsonValue(fullStats());
    EXPECT_EQ(json.size(), 16u);
    // The float 0.1f must come out as exactly the double 0.1, not its widened value
    // 0.10000000149..., and reading it back must give 0.1f again.
    EXPECT_EQ(json["peak"], 0.1);
    const auto back = Json::parse(Json::pretty(json)).get<CaptureStats>();
    EXPECT_EQ(JsonValue(back), json);
    EXPECT_EQ(back.peak, 0.1f);
}

TEST(CaptureStats, OptionalFieldsAreWrittenOnlyWhenPresent) {
    CaptureStats s;
    s.sampleRate = 44100;
    const auto json = JsonValue(s);
    // A default record with only sampleRate set writes just the 11 keys that are always present.
    EXPECT_EQ(json.size(), 11u);
    for (const char* key : {"writeErrors", "fileFrames", "clockChecked", "steadyTone", "droppedCallbacks"})
        EXPECT_FALSE(json.contains(key)) << key;
}

TEST(CaptureStats, ReadingRules) {
    // A file written before the optional fields existed still loads.
    const auto old =
        Json::parse(R"({"sampleRate":48000,"channels":2,"frames":10,"discontinuities":0,"lostFrames":0,
        "overflowFrames":0,"audioSpan":0,"hostSpan":0,"peak":0.5,"deviceLost":false,"sampleRateChanged":false})");
    // Absent optional fields read as unset, which is what the EXPECT_FALSE checks below test.
    const auto stats = old.get<CaptureStats>();
    EXPECT_EQ(stats.frames, 10);
    EXPECT_FALSE(stats.writeErrors);
    EXPECT_FALSE(stats.steadyTone);

    // Each entry replaces one key with a value of the wrong JSON type, a fraction where an integer
    // is needed, or a number too large for a float (1e300 for peak).
    const struct {
        const char* key;
        JsonValue value;
    } broken[] = {{"frames", 1.5},         {"frames", true},  {"sampleRate", "48000"},   {"deviceLost", 0},
                  {"writeErrors", "none"}, {"steadyTone", 1}, {"droppedCallbacks", 2.5}, {"peak", 1e300}};
    for (const auto& b : broken) {
        auto doc = old;
        doc[b.key] = b.value;
        EXPECT_THROW(doc.get<CaptureStats>(), JsonError) << b.key << " = " << b.value;
    }
    // Removing any one of these keys makes the document unreadable.
    for (const char* required :
         {"sampleRate", "channels", "frames", "peak", "deviceLost", "sampleRateChanged"}) {
        auto doc = old;
        doc.erase(required);
        EXPECT_THROW(doc.get<CaptureStats>(), JsonError) << required;
    }
}

TEST(CaptureStats, NonFiniteValuesAreNotWritten) {
    auto s = fullStats();
    s.peak = std::numeric_limits<float>::infinity();
    JsonValue json;
    // An infinite peak makes writing throw instead of putting a non-finite number into the JSON.
    EXPECT_THROW(to_json(json, s), JsonError);
}

TEST(CaptureStats, ComputedValuesAtTheirEdges) {
    CaptureStats s;
    // With everything at zero, each derived value takes its fallback instead of dividing by zero,
    // and peakDB floors at -120.
    EXPECT_EQ(s.seconds(), 0) << "sample rate 0";
    EXPECT_EQ(s.deviationPercent(), 0) << "host span 0";
    EXPECT_FALSE(s.missingFrames());
    EXPECT_FALSE(s.writeFailed());
    EXPECT_EQ(s.peakDB(), -120);

    // A negative sample rate also gives 0 seconds rather than a negative duration.
    s.sampleRate = -48000;
    s.frames = 96000;
    EXPECT_EQ(s.seconds(), 0);
    s.sampleRate = 48000;
    // 96000 frames / 48000 Hz = 2.0 seconds.
    EXPECT_DOUBLE_EQ(s.seconds(), 2.0);

    s.audioSpan = 10.01;
    s.hostSpan = 10.0;
    // (10.01 - 10.0) / 10.0 * 100 = 0.1 percent.
    EXPECT_NEAR(s.deviationPercent(), 0.1, 1e-9);

    // A NaN peak counts as silence and takes the same -120 floor.
    s.peak = std::nanf("");
    EXPECT_EQ(s.peakDB(), -120);

    s.fileFrames = 100000; // more in the file than delivered: nothing missing, nothing failed
    EXPECT_EQ(s.missingFrames(), 0);
    EXPECT_FALSE(s.writeFailed());
    // 96000 delivered - 95000 in the file = 1000 missing, and any missing frame counts as a write
    // failure.
    s.fileFrames = 95000;
    EXPECT_EQ(s.missingFrames(), 1000);
    EXPECT_TRUE(s.writeFailed());
    // 96000 - INT64_MIN does not fit in int64, so the result is clamped to INT64_MAX.
    s.fileFrames = std::numeric_limits<std::int64_t>::min();
    EXPECT_EQ(s.missingFrames(), std::numeric_limits<std::int64_t>::max());
}

// Write errors, overflowed frames and dropped callbacks each mark the take as failed, while
// discontinuities and lost frames alone do not. The base record also has deviceLost set, and that
// alone does not fail it either.
TEST(CaptureStats, WriteFailedOnAnyLoss) {
    const struct {
        const char* name;
        void (*apply)(CaptureStats&);
        bool failed;
    } cases[] = {
        {"clean", [](CaptureStats&) {}, false},
        {"write error", [](CaptureStats& s) { s.writeErrors = 1; }, true},
        {"no write errors", [](CaptureStats& s) { s.writeErrors = 0; }, false},
        {"overflow", [](CaptureStats& s) { s.overflowFrames = 1; }, true},
        {"dropped callback", [](CaptureStats& s) { s.droppedCallbacks = 1; }, true},
        {"gaps alone",
         [](CaptureStats& s) {
             s.discontinuities = 3;
             s.lostFrames = 900;
         },
         false},
    };
    for (const auto& c : cases) {
        auto s = fullStats();
        c.apply(s);
        EXPECT_EQ(s.writeFailed(), c.failed) << c.name;
    }
}
