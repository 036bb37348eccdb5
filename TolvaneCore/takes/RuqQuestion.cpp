/*
 * Builds, names and converts to JSON the questions put to the outside judge. The three factories
 * fill either the levels or the options, as the kind needs. toString and ruqPrimitiveFromString
 * map kinds to their texts through one shared table. to_json and from_json write that text as
 * "type", and the kind alone decides whether "criteria" is an array of levels or an object of
 * options.
 */
#include "takes/RuqQuestion.h"

#include <array>
#include <utility>

namespace tolvane {
namespace {

using Primitive = RuqQuestion::Primitive;

// Both directions read this one table, so a kind listed here is written and read under the same
// text.
constexpr std::array<std::pair<Primitive, std::string_view>, 3> primitiveTexts{
    {{Primitive::score, "score"}, {Primitive::noul, "noul"}, {Primitive::choice, "choice"}}};

} // namespace

RuqQuestion RuqQuestion::score(std::string instructions, std::vector<std::string> levels) {
    return RuqQuestion{Primitive::score, std::move(instructions), std::move(levels), {}};
}

RuqQuestion RuqQuestion::noul(std::string instructions, std::string yes, std::string no) {
    // The two wordings are stored as options keyed "true" and "false", so a noul's criteria go to
    // JSON as an object, like a choice's.
    return RuqQuestion{
        Primitive::noul, std::move(instructions), {}, {{"true", std::move(yes)}, {"false", std::move(no)}}};
}

RuqQuestion RuqQuestion::choice(std::string instructions, std::map<std::string, std::string> options) {
    return RuqQuestion{Primitive::choice, std::move(instructions), {}, std::move(options)};
}

std::string_view toString(Primitive type) {
    for (const auto& [value, text] : primitiveTexts)
        if (value == type)
            return text;
    // Reached only for a value that is none of the three enumerators.
    return "score";
}

std::optional<Primitive> ruqPrimitiveFromString(std::string_view text) {
    for (const auto& [value, known] : primitiveTexts)
        if (known == text)
            return value;
    return std::nullopt;
}

void to_json(JsonValue& json, const RuqQuestion& question) {
    json = JsonValue::object();
    json["type"] = toString(question.type);
    json["instructions"] = question.instructions;
    if (question.type == Primitive::score)
        json["criteria"] = question.levels;
    else
        json["criteria"] = question.options;
}

void from_json(const JsonValue& json, RuqQuestion& question) {
    const auto type = ruqPrimitiveFromString(Json::string(json, "type"));
    if (!type)
        throw JsonError("type is not a kind of question");
    // The question is read into a fresh value and moved in only at the end, so a JsonError thrown
    // part-way leaves `question` as it was.
    RuqQuestion read;
    read.type = *type;
    read.instructions = Json::string(json, "instructions");
    const auto& criteria = Json::member(json, "criteria");
    if (read.type == Primitive::score) {
        // A score needs an array here, and each element must be a string.
        for (const auto& level : Json::array(criteria, "criteria"))
            read.levels.push_back(Json::asString(level, "a level"));
    } else {
        for (const auto& [key, text] : Json::object(criteria, "criteria").items())
            read.options.emplace(key, Json::asString(text, "an option"));
    }
    question = std::move(read);
}

} // namespace tolvane
