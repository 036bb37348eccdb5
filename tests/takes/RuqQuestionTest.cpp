/*
 * Tests RuqQuestion, the three kinds of judge question, and RuqBatch, which pairs a caller's own
 * state record with named questions. The factories fill only the list their kind uses, and the
 * writer picks criteria as an array or an object from the type alone. Reading is strict: every
 * required key must be present with the shape the type calls for, while unknown keys are ignored.
 * JudgeJson writes keys sorted at every depth and refuses any non-finite number.
 */
#include "takes/RuqQuestion.h"
#include "takes/JudgeJson.h"
#include "takes/RuqBatch.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace tolvane;

namespace {

using Primitive = RuqQuestion::Primitive;

/** A producer's own state record, such as the setup guide's choice. */
struct Choice {
    std::string note;
    double level = 0;
    bool operator==(const Choice&) const = default;
};

// Gives Choice the to_json and from_json pair that RuqBatch uses to write and read its state.
void to_json(JsonValue& json, const Choice& choice) {
    json = {{"note", choice.note}, {"level", Json::finite(choice.level)}};
}
void from_json(const JsonValue& json, Choice& choice) {
    choice.note = Json::string(json, "note");
    choice.level = Json::number(json, "level");
}

RuqBatch<Choice> smallBatch() {
    // The note mixes a non-ASCII letter, a double quote, a newline and a control character to pin
    // down escaping. The three questions cover all three kinds.
    return RuqBatch<Choice>{
        Choice{"deck A/B \u00e9 \"quoted\"\n\u0001", -12.5},
        {{"plug", RuqQuestion::choice("Pick the cable for `state.note`.", {{"usb", "USB"}, {"rca", "RCA"}})},
         {"sure", RuqQuestion::noul("Sure?", "yes", "no")},
         {"rate", RuqQuestion::score("How clean?", {"clean", "rough"})}}};
}

} // namespace

TEST(RuqQuestion, FactoriesFillWhatTheirKindNeeds) {
    const auto score = RuqQuestion::score("", {});
    EXPECT_EQ(score.type, Primitive::score);
    EXPECT_TRUE(score.levels.empty());
    EXPECT_TRUE(score.options.empty());

    // noul maps true and false to the given texts even when they are equal or empty.
    for (const auto& [yes, no] : {std::pair{"Yes", "No"}, std::pair{"same", "same"}, std::pair{"", ""}}) {
        const auto noul = RuqQuestion::noul("Is it?", yes, no);
        EXPECT_EQ(noul.type, Primitive::noul);
        EXPECT_EQ(noul.options, (std::map<std::string, std::string>{{"true", yes}, {"false", no}}));
        EXPECT_TRUE(noul.levels.empty());
    }

    // Inserting in opposite orders shows that choice options compare as a map, so order does not
    // matter.
    std::map<std::string, std::string> forward, backward;
    forward.emplace("a", "A");
    forward.emplace("b", "B");
    backward.emplace("b", "B");
    backward.emplace("a", "A");
    EXPECT_EQ(RuqQuestion::choice("Which?", forward), RuqQuestion::choice("Which?", backward));
    EXPECT_NE(RuqQuestion::choice("Which?", forward), RuqQuestion::choice("Which one?", forward));
    EXPECT_NE(RuqQuestion::score("Q", {"a", "b"}), RuqQuestion::score("Q", {"b", "a"}))
        << "a scale has an order";

    // Type names round-trip exactly. Parsing is case-sensitive, does not trim spaces, and returns
    // nothing for an unknown name.
    for (const auto type : {Primitive::score, Primitive::noul, Primitive::choice})
        EXPECT_EQ(ruqPrimitiveFromString(toString(type)), type);
    for (const char* bad : {"Score", "NOUL", "", "choice "})
        EXPECT_FALSE(ruqPrimitiveFromString(bad)) << bad;
}

TEST(RuqQuestion, JsonForms) {
    EXPECT_EQ(JudgeJson::text(RuqQuestion::score("Q", {})),
              R"({"criteria":[],"instructions":"Q","type":"score"})");
    EXPECT_EQ(JudgeJson::text(RuqQuestion::choice("Q", {})),
              R"({"criteria":{},"instructions":"Q","type":"choice"})");
    // A question carrying both lists writes only the one its type names.
    RuqQuestion both = RuqQuestion::score("Q", {"low"});
    both.options = {{"x", "y"}};
    EXPECT_EQ(JudgeJson::text(both), R"({"criteria":["low"],"instructions":"Q","type":"score"})");
    // Switching the type to noul makes the writer emit the options instead, so it follows the type
    // and not which list is filled.
    both.type = Primitive::noul;
    EXPECT_EQ(JudgeJson::text(both), R"({"criteria":{"x":"y"},"instructions":"Q","type":"noul"})");

    for (const auto& question :
         {RuqQuestion::score("How?", {"a", "b"}), RuqQuestion::noul("Is it?", "y", "n"),
          RuqQuestion::choice("Which?", {{"k", "v"}})})
        EXPECT_EQ(JsonValue(question).get<RuqQuestion>(), question);
    // The unknown note key is ignored, and a noul with only a true text is accepted.
    const auto withExtra =
        Json::parse(R"({"type":"noul","instructions":"I","criteria":{"true":"y"},"note":1})");
    EXPECT_EQ(withExtra.get<RuqQuestion>().options.size(), 1u);

    // Each text breaks one rule: a wrong-case type, criteria whose shape does not match the type,
    // a non-string criteria entry, a missing key, a non-string type, or a top level that is not an
    // object.
    const char* bad[] = {
        R"({"type":"Score","instructions":"I","criteria":[]})",
        R"({"type":"score","instructions":"I","criteria":{}})",
        R"({"type":"choice","instructions":"I","criteria":[]})",
        R"({"type":"noul","instructions":"I","criteria":{"true":1}})",
        R"({"type":"score","instructions":"I","criteria":[1]})",
        R"({"type":"score","criteria":[]})",
        R"({"instructions":"I","criteria":[]})",
        R"({"type":"score","instructions":"I"})",
        R"({"type":2,"instructions":"I","criteria":[]})",
        R"(["score"])",
    };
    for (const char* text : bad)
        EXPECT_THROW(Json::parse(text).get<RuqQuestion>(), JsonError) << text;
}

TEST(RuqBatch, JudgeJsonBytesAndReadingBack) {
    const auto batch = smallBatch();
    // Keys are sorted at each level, so questions comes before state, and plug, rate, sure follow
    // in order. The non-ASCII letter passes through unescaped, while the quote, the newline and
    // the control character are escaped.
    EXPECT_EQ(
        JudgeJson::text(batch),
        R"({"questions":{"plug":{"criteria":{"rca":"RCA","usb":"USB"},"instructions":"Pick the cable for )"
        R"(`state.note`.","type":"choice"},"rate":{"criteria":["clean","rough"],"instructions":"How clean?",)"
        R"("type":"score"},"sure":{"criteria":{"false":"no","true":"yes"},"instructions":"Sure?","type":)"
        R"("noul"}},"state":{"level":-12.5,"note":"deck A/B )"
        "\u00e9"
        R"( \"quoted\"\n\u0001"}})");

    const auto read = Json::parse(JudgeJson::text(batch)).get<RuqBatch<Choice>>();
    EXPECT_EQ(read, batch);
    // Both state and questions are required, and one malformed question makes the whole batch
    // fail.
    EXPECT_THROW(Json::parse(R"({"state":{"note":"n","level":1}})").get<RuqBatch<Choice>>(), JsonError);
    EXPECT_THROW(Json::parse(R"({"questions":{}})").get<RuqBatch<Choice>>(), JsonError);
    EXPECT_THROW(Json::parse(R"({"state":{"note":"n","level":1},"questions":{"q":{"type":"x"}}})")
                     .get<RuqBatch<Choice>>(),
                 JsonError);
}

TEST(JudgeJson, NumbersThatAreNotFiniteWriteNothing) {
    for (const double bad :
         {std::nan(""), std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()}) {
        // The bad number sits inside an array inside an object, so the check has to reach nested
        // values.
        JsonValue nested = {{"a", {1, 2, {{"deep", bad}}}}};
        EXPECT_THROW(JudgeJson::text(nested), JsonError);
    }
    // Keys sort at every depth, and forward slashes in strings stay unescaped.
    EXPECT_EQ(JudgeJson::text({{"b", 1}, {"a", {{"z", 0.5}, {"y", "http://x/y"}}}}),
              R"({"a":{"y":"http://x/y","z":0.5},"b":1})");
}
