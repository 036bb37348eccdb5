/*
 * Wraps nlohmann::json with strict getters and guarded parsing and writing. The plain and optional
 * getters find a member with optionalMember. They then pass it to an as… getter that checks its
 * kind and throws JsonError naming the key, as in "tempo is not a number". Parsing first runs
 * nestsTooDeep over the raw text, so no deep document is built. Writing goes through finite,
 * finite32 and the two dump helpers.
 */
#include "support/Json.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace tolvane::Json {
namespace {

[[noreturn]] void fail(std::string_view what, std::string_view expected) {
    throw JsonError(std::string(what) + " is not " + std::string(expected));
}

/** Counts brackets outside texts: cheaper than the parse, and done before it builds anything. */
bool nestsTooDeep(std::string_view text) {
    // Brackets inside strings are skipped, and a backslash escapes the next character so that "\""
    // does not end a string. Closing brackets lower the depth, so siblings never add up: 65 nested
    // "[" return true, but 100 arrays side by side do not.
    int depth = 0;
    bool inText = false;
    bool escaped = false;
    for (const char c : text) {
        if (inText) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inText = false;
        } else if (c == '"') {
            inText = true;
        } else if (c == '[' || c == '{') {
            if (++depth > maxDepth)
                return true;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return false;
}

} // namespace

const JsonValue& object(const JsonValue& value, std::string_view what) {
    if (!value.is_object())
        fail(what, "an object");
    return value;
}

const JsonValue& array(const JsonValue& value, std::string_view what) {
    if (!value.is_array())
        fail(what, "an array");
    return value;
}

const JsonValue* optionalMember(const JsonValue& value, std::string_view key) {
    // A value that is not an object throws here, so optionalMember refuses one too.
    const auto& obj = object(value);
    const auto it = obj.find(key);
    // A null member counts as missing, so member() reports "missing key" for it.
    if (it == obj.end() || it->is_null())
        return nullptr;
    return &*it;
}

const JsonValue& member(const JsonValue& value, std::string_view key) {
    const auto* found = optionalMember(value, key);
    if (found == nullptr)
        throw JsonError("missing key \"" + std::string(key) + "\"");
    return *found;
}

bool asBoolean(const JsonValue& value, std::string_view what) {
    if (!value.is_boolean())
        fail(what, "a boolean");
    return value.get<bool>();
}

std::int64_t asInteger(const JsonValue& value, std::string_view what) {
    // The library keeps non-negative integers as unsigned, so those take the second branch, which
    // fails above the int64 maximum.
    if (value.is_number_integer() && !value.is_number_unsigned())
        return value.get<std::int64_t>();
    if (value.is_number_unsigned()) {
        const auto u = value.get<std::uint64_t>();
        if (u > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
            fail(what, "a 64-bit integer");
        return static_cast<std::int64_t>(u);
    }
    if (value.is_number_float()) {
        // A whole number written with a fraction part ("2.0") still counts, as stored files may hold it.
        const double d = value.get<double>();
        // The bounds are -2^63, which fits, and 2^63, which does not, so the cast stays in range.
        // For example, 2.0 gives 2 and 1.5 fails.
        if (std::isfinite(d) && d == std::trunc(d) && d >= -9.2233720368547758e18 &&
            d < 9.2233720368547758e18)
            return static_cast<std::int64_t>(d);
    }
    fail(what, "an integer");
}

double asNumber(const JsonValue& value, std::string_view what) {
    if (!value.is_number())
        fail(what, "a number");
    return value.get<double>();
}

float asNumber32(const JsonValue& value, std::string_view what) {
    const double d = asNumber(value, what);
    // Values beyond the float range, such as 1e39, fail instead of becoming infinity.
    if (std::isfinite(d) && std::fabs(d) > std::numeric_limits<float>::max())
        fail(what, "a 32-bit number");
    return static_cast<float>(d);
}

std::string asString(const JsonValue& value, std::string_view what) {
    if (!value.is_string())
        fail(what, "a text");
    return value.get<std::string>();
}

// Each getter passes `key` as `what`, so an error names the member.
bool boolean(const JsonValue& obj, const char* key) {
    return asBoolean(member(obj, key), key);
}
std::int64_t integer(const JsonValue& obj, const char* key) {
    return asInteger(member(obj, key), key);
}
double number(const JsonValue& obj, const char* key) {
    return asNumber(member(obj, key), key);
}
float number32(const JsonValue& obj, const char* key) {
    return asNumber32(member(obj, key), key);
}
std::string string(const JsonValue& obj, const char* key) {
    return asString(member(obj, key), key);
}

std::optional<bool> optionalBoolean(const JsonValue& obj, const char* key) {
    const auto* v = optionalMember(obj, key);
    return v ? std::optional(asBoolean(*v, key)) : std::nullopt;
}

std::optional<std::int64_t> optionalInteger(const JsonValue& obj, const char* key) {
    const auto* v = optionalMember(obj, key);
    return v ? std::optional(asInteger(*v, key)) : std::nullopt;
}

std::optional<double> optionalNumber(const JsonValue& obj, const char* key) {
    const auto* v = optionalMember(obj, key);
    return v ? std::optional(asNumber(*v, key)) : std::nullopt;
}

std::optional<std::string> optionalString(const JsonValue& obj, const char* key) {
    const auto* v = optionalMember(obj, key);
    return v ? std::optional(asString(*v, key)) : std::nullopt;
}

JsonValue finite(double value) {
    if (!std::isfinite(value))
        throw JsonError("cannot write a number that is not finite");
    return JsonValue(value);
}

JsonValue finite32(float value) {
    if (!std::isfinite(value))
        throw JsonError("cannot write a number that is not finite");
    char text[32];
    // The float's shortest decimal is reread as a double, so 0.1f is stored as the double 0.1
    // rather than as 0.100000001490116….
    const auto result = std::to_chars(text, text + sizeof text, value);
    *result.ptr = '\0';
    return JsonValue(std::strtod(text, nullptr));
}

std::string compact(const JsonValue& value) {
    // The replace handler writes invalid UTF-8 in strings as U+FFFD instead of throwing.
    return value.dump(-1, ' ', false, JsonValue::error_handler_t::replace);
}

std::string pretty(const JsonValue& value) {
    return value.dump(2, ' ', false, JsonValue::error_handler_t::replace);
}

JsonValue parse(std::string_view text) {
    if (nestsTooDeep(text))
        throw JsonError("the document nests deeper than " + std::to_string(maxDepth) + " levels");
    try {
        return JsonValue::parse(text);
    } catch (const JsonValue::exception& e) {
        throw JsonError(e.what());
    }
}

std::optional<JsonValue> parseObject(std::string_view text) {
    if (nestsTooDeep(text))
        return std::nullopt;
    // With exceptions off, the library returns a discarded value for malformed text, which is not
    // an object.
    JsonValue value = JsonValue::parse(text, nullptr, false);
    if (!value.is_object())
        return std::nullopt;
    return value;
}

std::optional<std::string> textMember(const JsonValue& object, std::string_view key) {
    // Unlike optionalMember, a value that is not an object gives nothing instead of throwing.
    if (!object.is_object())
        return std::nullopt;
    const auto found = object.find(key);
    if (found == object.end() || !found->is_string())
        return std::nullopt;
    return found->get<std::string>();
}

} // namespace tolvane::Json
