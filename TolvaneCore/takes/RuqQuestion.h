#pragma once

#include "support/Json.h"

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tolvane {

/**
    One question for the outside judge: the kind of answer wanted (a level on an ordered scale, a
    yes or no, or one of named options), English instructions that may quote fields of the state in
    backticks, and the criteria: the scale's levels or the named options. A question holds levels
    or options, never both; the factories fill the one its kind needs and check nothing else.

    In JSON a question is {"type", "instructions", "criteria"}, the criteria an array of texts for
    a score and an object of texts otherwise. A plain value.
*/
struct RuqQuestion {
    enum class Primitive { score, noul, choice };

    Primitive type = Primitive::score;
    std::string instructions;
    std::vector<std::string> levels;            ///< a score's scale, in order
    std::map<std::string, std::string> options; ///< option identifier to what it means

    /** A level of `levels` is wanted. */
    static RuqQuestion score(std::string instructions, std::vector<std::string> levels);
    /** A yes or no, worded by the options "true" (`yes`) and "false" (`no`). */
    static RuqQuestion noul(std::string instructions, std::string yes, std::string no);
    /** One of the keys of `options`. */
    static RuqQuestion choice(std::string instructions, std::map<std::string, std::string> options);

    bool operator==(const RuqQuestion&) const = default;
};

/** "score", "noul" or "choice". */
std::string_view toString(RuqQuestion::Primitive type);
/** The kind of exactly "score", "noul" or "choice"; any other text, capitals included, gives nothing. */
std::optional<RuqQuestion::Primitive> ruqPrimitiveFromString(std::string_view text);

/** The criteria follow from the type alone: a score's options and the others' levels are not written. */
void to_json(JsonValue& json, const RuqQuestion& question);
/** Needs all three keys with the criteria's JSON kind matching the type; throws JsonError. */
void from_json(const JsonValue& json, RuqQuestion& question);

} // namespace tolvane
