/*
 * Tests the Json helpers over JsonValue. Strict getters throw JsonError for a missing key, a null
 * or a value of another kind, while optional getters treat missing and null as absent. Writers
 * reject non-finite numbers, text output sorts keys, and parse enforces a nesting limit. The
 * shared sample holds one value of each kind that the getters must tell apart.
 */
#include "support/Json.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace tolvane;

namespace {

const JsonValue sample =
    Json::parse(R"({"flag": true, "count": 3, "whole": 2.0, "half": 1.5, "big": 18446744073709551615,
    "text": "a/b", "nothing": null, "negative": -7})");

} // namespace

TEST(Json, StrictGettersRefuseOtherKinds) {
    EXPECT_TRUE(Json::boolean(sample, "flag"));
    EXPECT_EQ(Json::integer(sample, "count"), 3);
    EXPECT_EQ(Json::integer(sample, "negative"), -7);
    // A real with no fraction is accepted as an integer, but 1.5 below is not.
    EXPECT_EQ(Json::integer(sample, "whole"), 2);
    EXPECT_DOUBLE_EQ(Json::number(sample, "half"), 1.5);
    // number() widens an integer to a real, but integer() will not narrow a real that has a
    // fraction.
    EXPECT_DOUBLE_EQ(Json::number(sample, "count"), 3.0);
    EXPECT_EQ(Json::string(sample, "text"), "a/b");

    EXPECT_THROW(Json::number(sample, "flag"), JsonError); // a bool is no number
    EXPECT_THROW(Json::integer(sample, "flag"), JsonError);
    EXPECT_THROW(Json::integer(sample, "half"), JsonError); // 1.5 is no integer
    EXPECT_THROW(Json::integer(sample, "big"), JsonError);  // beyond 64-bit signed
    EXPECT_THROW(Json::boolean(sample, "count"), JsonError);
    EXPECT_THROW(Json::string(sample, "count"), JsonError);
    EXPECT_THROW(Json::integer(sample, "missing"), JsonError);
    EXPECT_THROW(Json::integer(sample, "nothing"), JsonError);
    EXPECT_THROW(Json::integer(JsonValue::array(), "count"), JsonError);
}

TEST(Json, OptionalGettersAcceptAbsenceButNotWrongKinds) {
    // Both a missing key and an explicit null read as absent; only a present value of the wrong
    // kind throws.
    EXPECT_FALSE(Json::optionalInteger(sample, "missing"));
    EXPECT_FALSE(Json::optionalInteger(sample, "nothing"));
    EXPECT_EQ(Json::optionalInteger(sample, "count"), 3);
    EXPECT_THROW(Json::optionalInteger(sample, "text"), JsonError);
    EXPECT_THROW(Json::optionalBoolean(sample, "count"), JsonError);
    EXPECT_THROW(Json::optionalString(sample, "flag"), JsonError);
}

TEST(Json, WritersRefuseNonFiniteNumbers) {
    EXPECT_THROW(Json::finite(std::nan("")), JsonError);
    EXPECT_THROW(Json::finite(std::numeric_limits<double>::infinity()), JsonError);
    EXPECT_THROW(Json::finite32(-std::numeric_limits<float>::infinity()), JsonError);
    // finite32 writes a float as its shortest decimal, so 0.1f becomes 0.1 rather than its longer
    // double expansion. The 0.7071068 case checks that the float itself survives the round trip.
    EXPECT_EQ(Json::compact(Json::finite32(0.1f)), "0.1");
    EXPECT_EQ(Json::finite32(0.1f).get<double>(), 0.1);
    EXPECT_EQ(static_cast<float>(Json::finite32(0.7071068f).get<double>()), 0.7071068f);
}

TEST(Json, TextFormsSortKeysAndLeaveSlashes) {
    const JsonValue doc = {{"b", 1}, {"a", "x/y"}, {"c", {{"z", true}, {"y", false}}}};
    EXPECT_EQ(Json::compact(doc), R"({"a":"x/y","b":1,"c":{"y":false,"z":true}})");
    // pretty() indents by two spaces and sorts keys just as compact() does.
    EXPECT_EQ(Json::pretty(JsonValue{{"b", 1}, {"a", 2}}), "{\n  \"a\": 2,\n  \"b\": 1\n}");
    EXPECT_THROW(Json::parse("{\"a\": "), JsonError);
}

TEST(Json, DeepNestingIsRefusedAsDamaged) {
    const auto nested = [](int depth, std::string_view inner = "") {
        return std::string(static_cast<std::size_t>(depth), '[') + std::string(inner) +
               std::string(static_cast<std::size_t>(depth), ']');
    };
    // maxDepth levels are accepted and one more is refused. The 30000-level text must be refused
    // before recursion could exhaust the stack.
    EXPECT_NO_THROW(Json::parse(nested(Json::maxDepth)));
    EXPECT_THROW(Json::parse(nested(Json::maxDepth + 1)), JsonError);
    EXPECT_THROW(Json::parse(nested(30000)), JsonError) << "a 60 KB file that would overflow the stack";
    EXPECT_THROW(Json::parse(R"({"a":)" + nested(Json::maxDepth) + "}"), JsonError) << "objects count too";
    // parseObject reports the same refusal as an empty result instead of throwing.
    EXPECT_FALSE(Json::parseObject(R"({"a":)" + nested(30000) + "}"));

    // Brackets inside texts, escaped quotes among them, are no nesting.
    const std::string brackets(1000, '[');
    // The escaped quote must not end the string early, or the brackets after it would be counted
    // as nesting.
    EXPECT_EQ(Json::string(Json::parse(R"({"t": "\")" + brackets + R"("})"), "t"), "\"" + brackets);
    EXPECT_TRUE(Json::parseObject(R"({"t": ")" + brackets + R"("})"));
}
