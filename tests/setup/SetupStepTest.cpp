/*
 * Checks SetupStep, a tagged value whose cases are pick the rig, plug a stop's cable, play, set
 * the level, permissions and choose the takes folder. Each case has a short id and a JSON form:
 * one key named after the case, holding its payload object. Reading looks only for the case key
 * and skips everything else. Bad input throws a DecodingError with a kind, a path and a message,
 * and leaves the target untouched. Equality and hashing follow the case and its values.
 */
#include "setup/SetupStep.h"

#include "setup/DecodingError.h"
#include "takes/JudgeJson.h"

#include <gtest/gtest.h>

#include <limits>
#include <unordered_set>

using namespace tolvane;

namespace {

using Kind = DecodingError::Kind;
using Path = std::vector<std::string>;

constexpr auto int64Max = std::numeric_limits<std::int64_t>::max();
constexpr auto int64Min = std::numeric_limits<std::int64_t>::min();

// Parses and decodes in one call; any DecodingError propagates to the caller.
SetupStep read(const char* text) {
    return Json::parse(text).get<SetupStep>();
}

} // namespace

TEST(SetupStep, IdAndJsonOfEveryCaseReadBack) {
    const struct {
        SetupStep step;
        const char* id;
        const char* json;
    } cases[] = {
        {SetupStep::pickRig(), "pick", R"({"pickRig":{}})"},
        {SetupStep::plug("club", 1), "plug-1", R"({"plug":{"rig":"club","stop":1}})"},
        {SetupStep::plug("producer", 1), "plug-1", R"({"plug":{"rig":"producer","stop":1}})"},
        {SetupStep::plug("club", -1), "plug--1", R"({"plug":{"rig":"club","stop":-1}})"},
        {SetupStep::plug("", int64Max), "plug-9223372036854775807",
         R"({"plug":{"rig":"","stop":9223372036854775807}})"},
        {SetupStep::plug("x", int64Min), "plug--9223372036854775808",
         R"({"plug":{"rig":"x","stop":-9223372036854775808}})"},
        {SetupStep::play("app-only"), "play", R"({"play":{"rig":"app-only"}})"},
        {SetupStep::play(), "play", R"({"play":{}})"},
        {SetupStep::play(""), "play", R"({"play":{"rig":""}})"},
        {SetupStep::level("club"), "level", R"({"level":{"rig":"club"}})"},
        {SetupStep::level(), "level", R"({"level":{}})"},
        {SetupStep::permissions(), "permissions", R"({"permissions":{}})"},
        {SetupStep::takesFolder(), "folder", R"({"takesFolder":{}})"},
    };
    // The id holds the stop number as written, so stop -1 gives plug--1 and the int64 extremes
    // appear in full. The id leaves out the rig, so club and producer at stop 1 share plug-1. An
    // absent rig is omitted from the JSON, while a present one is written even when empty.
    for (const auto& [step, id, json] : cases) {
        EXPECT_EQ(step.id(), id) << json;
        EXPECT_EQ(JudgeJson::text(step), json);
        EXPECT_EQ(read(json), step) << json;
    }
}

TEST(SetupStep, ReadingCountsOnlyTheCaseNames) {
    const struct {
        const char* json;
        SetupStep step;
    } cases[] = {
        {R"({"plug":{"rig":"club","stop":1},"other":{},"id":"plug-1"})", SetupStep::plug("club", 1)},
        {R"({"play":{"rig":null}})", SetupStep::play()},
        {R"({"level":{"rig":"club","stop":3}})", SetupStep::level("club")},
        {R"({"pickRig":{"rig":"club"}})", SetupStep::pickRig()},
        {R"({"permissions":{"rig":7}})", SetupStep::permissions()},
        {R"({"takesFolder":{"x":[]},"PLAY":{}})", SetupStep::takesFolder()},
    };
    // Only case names count. Unknown top-level members, members a case does not use, and keys that
    // differ in case, such as PLAY, are skipped; a null rig reads as no rig.
    for (const auto& [json, step] : cases)
        EXPECT_EQ(read(json), step) << json;
    // No rig is written by omission, so a null in the input does not survive a round trip.
    EXPECT_EQ(JudgeJson::text(read(R"({"play":{"rig":null}})")), R"({"play":{}})");
}

TEST(SetupStep, MalformedJsonFailsWithItsDecodingErrorAndReadsNothing) {
    // The message when the object holds no case key, only a wrong-case key, or more than one case
    // key.
    const std::string keys = "Invalid number of keys found, expected one.";
    // Plug needs both rig and stop, and a missing rig is reported first. The rig must be text and
    // not null. The stop must be a JSON integer within int64, so 2.0, 1e30, 2^63 and one below the
    // minimum all fail. Play and level rigs may be null or absent but must otherwise be text.
    const struct {
        const char* json;
        Kind kind;
        Path path;
        std::string message; ///< empty: any text
    } cases[] = {
        {"[]", Kind::typeMismatch, {}, "Expected to decode SetupStep but found an array instead."},
        {"null", Kind::typeMismatch, {}, ""},
        {R"("play")", Kind::typeMismatch, {}, ""},
        {"1", Kind::typeMismatch, {}, ""},
        {"{}", Kind::typeMismatch, {}, keys},
        {R"({"Play":{}})", Kind::typeMismatch, {}, keys},
        {R"({"play":{},"level":{}})", Kind::typeMismatch, {}, keys},
        {R"({"pickRig":{},"permissions":{},"takesFolder":{}})", Kind::typeMismatch, {}, keys},
        {R"({"play":[]})",
         Kind::typeMismatch,
         {"play"},
         "Expected to decode an object but found an array instead."},
        {R"({"permissions":null})", Kind::typeMismatch, {"permissions"}, ""},
        {R"({"pickRig":true})", Kind::typeMismatch, {"pickRig"}, ""},
        {R"({"plug":{"stop":1}})",
         Kind::keyNotFound,
         {"plug", "rig"},
         R"(No value associated with key "rig".)"},
        {R"({"plug":{"rig":"club"}})",
         Kind::keyNotFound,
         {"plug", "stop"},
         R"(No value associated with key "stop".)"},
        {R"({"plug":{}})", Kind::keyNotFound, {"plug", "rig"}, ""},
        {R"({"plug":{"rig":1,"stop":1}})",
         Kind::typeMismatch,
         {"plug", "rig"},
         "Expected to decode a text but found a number instead."},
        {R"({"plug":{"rig":null,"stop":1}})", Kind::typeMismatch, {"plug", "rig"}, ""},
        {R"({"plug":{"rig":"club","stop":null}})", Kind::typeMismatch, {"plug", "stop"}, ""},
        {R"({"plug":{"rig":"club","stop":"1"}})",
         Kind::typeMismatch,
         {"plug", "stop"},
         "Expected to decode an integer but found a text instead."},
        {R"({"plug":{"rig":"club","stop":true}})", Kind::typeMismatch, {"plug", "stop"}, ""},
        {R"({"plug":{"rig":"club","stop":1.5}})",
         Kind::typeMismatch,
         {"plug", "stop"},
         "Expected to decode an integer but found a number instead."},
        {R"({"plug":{"rig":"club","stop":2.0}})", Kind::typeMismatch, {"plug", "stop"}, ""},
        {R"({"plug":{"rig":"club","stop":-0.5}})", Kind::typeMismatch, {"plug", "stop"}, ""},
        {R"({"plug":{"rig":"club","stop":1e30}})", Kind::typeMismatch, {"plug", "stop"}, ""},
        {R"({"plug":{"rig":"club","stop":9223372036854775808}})", Kind::typeMismatch, {"plug", "stop"}, ""},
        {R"({"plug":{"rig":"club","stop":18446744073709551615}})", Kind::typeMismatch, {"plug", "stop"}, ""},
        {R"({"plug":{"rig":"club","stop":-9223372036854775809}})", Kind::typeMismatch, {"plug", "stop"}, ""},
        {R"({"play":{"rig":3}})", Kind::typeMismatch, {"play", "rig"}, ""},
        {R"({"level":{"rig":["club"]}})", Kind::typeMismatch, {"level", "rig"}, ""},
    };
    // Decoding into a step that already holds a value shows whether a failed read half-writes it.
    for (const auto& [json, kind, path, message] : cases) {
        SCOPED_TRACE(json);
        SetupStep step = SetupStep::level("kept");
        try {
            from_json(Json::parse(json), step);
            ADD_FAILURE() << "read a step";
        } catch (const DecodingError& error) {
            EXPECT_EQ(error.kind(), kind);
            EXPECT_EQ(error.codingPath(), path);
            if (!message.empty()) {
                EXPECT_EQ(std::string(error.what()), message);
            }
        }
        EXPECT_EQ(step, SetupStep::level("kept")) << "a failed read changes nothing";
    }
}

TEST(SetupStep, EqualityAndHashingFollowCaseAndValues) {
    const std::vector<SetupStep> distinct{
        SetupStep::pickRig(),       SetupStep::plug("club", 1),  SetupStep::plug("producer", 1),
        SetupStep::plug("club", 2), SetupStep::plug("club", -1), SetupStep::play(),
        SetupStep::play("club"),    SetupStep::play(""),         SetupStep::level(),
        SetupStep::level("club"),   SetupStep::level(""),        SetupStep::permissions(),
        SetupStep::takesFolder(),
    };
    // Every pair of distinct steps differs, including play() against play("") and level() against
    // level(""), so an absent rig and an empty rig are different values.
    for (std::size_t i = 0; i < distinct.size(); ++i)
        for (std::size_t j = 0; j < distinct.size(); ++j)
            EXPECT_EQ(distinct[i] == distinct[j], i == j)
                << JudgeJson::text(distinct[i]) << JudgeJson::text(distinct[j]);

    std::unordered_set<SetupStep> set(distinct.begin(), distinct.end());
    for (const auto& step : distinct) {
        // A step read back from its own JSON must equal it and hash the same, so inserting the
        // copy finds the existing key.
        const SetupStep copy = read(JudgeJson::text(step).c_str());
        EXPECT_EQ(std::hash<SetupStep>{}(copy), std::hash<SetupStep>{}(step)) << JudgeJson::text(step);
        EXPECT_FALSE(set.insert(copy).second) << "a read-back step is the same key";
    }
    EXPECT_EQ(set.size(), distinct.size());
}
