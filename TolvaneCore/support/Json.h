#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace tolvane {

using JsonValue = nlohmann::json;

/** A stored or exchanged JSON document that does not have the expected shape. */
class JsonError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/**
    Strict reading and writing of JSON records.

    The `as…` getters read one value and the plain getters a member of an object; both refuse any
    other kind of value: `true` is not a
    number, 1.5 is not an integer, a number is not a text. The optional getters give nothing for a
    missing member or `null`, but still refuse a value of the wrong kind, so an old file without a
    newer key loads while a damaged one fails. Writers refuse NaN and infinities instead of
    silently writing `null`.
*/
namespace Json {

const JsonValue& member(const JsonValue& object, std::string_view key);
const JsonValue* optionalMember(const JsonValue& object, std::string_view key);

bool asBoolean(const JsonValue& value, std::string_view what = "value");
std::int64_t asInteger(const JsonValue& value, std::string_view what = "value");
double asNumber(const JsonValue& value, std::string_view what = "value");
float asNumber32(const JsonValue& value, std::string_view what = "value");
std::string asString(const JsonValue& value, std::string_view what = "value");

bool boolean(const JsonValue& object, const char* key);
std::int64_t integer(const JsonValue& object, const char* key);
double number(const JsonValue& object, const char* key);
float number32(const JsonValue& object, const char* key);
std::string string(const JsonValue& object, const char* key);

std::optional<bool> optionalBoolean(const JsonValue& object, const char* key);
std::optional<std::int64_t> optionalInteger(const JsonValue& object, const char* key);
std::optional<double> optionalNumber(const JsonValue& object, const char* key);
std::optional<std::string> optionalString(const JsonValue& object, const char* key);

/** Throws JsonError unless `value` is an object. */
const JsonValue& object(const JsonValue& value, std::string_view what = "value");
/** Throws JsonError unless `value` is an array. */
const JsonValue& array(const JsonValue& value, std::string_view what = "value");

/** A finite double as JSON; NaN and infinities throw JsonError. */
JsonValue finite(double value);
/** A 32-bit float as the shortest decimal that reads back to it (0.1f is written 0.1). */
JsonValue finite32(float value);

/** Compact text: no spaces, members sorted by key, "/" not escaped. */
std::string compact(const JsonValue& value);
/** Indented text with members sorted by key, ending without a line feed. */
std::string pretty(const JsonValue& value);
/**
    The deepest nesting of arrays and objects a document may have. Stored files hold a few levels;
    the bound keeps every reader that walks a document by recursion far from the stack's end.
*/
inline constexpr int maxDepth = 64;

/** Parses a whole document; malformed text, or nesting deeper than `maxDepth`, throws JsonError. */
JsonValue parse(std::string_view text);

/**
    For answers from servers, read leniently: the document when it is an object, and nothing for
    any other document, for malformed text or for nesting deeper than `maxDepth`.
*/
std::optional<JsonValue> parseObject(std::string_view text);
/** The member `key` of an object when it is a text; nothing when it is missing or of another kind. */
std::optional<std::string> textMember(const JsonValue& object, std::string_view key);

} // namespace Json
} // namespace tolvane
