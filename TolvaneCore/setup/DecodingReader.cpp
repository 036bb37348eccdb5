/*
 * Reads typed members from a JSON object and reports each failure as a DecodingError carrying the
 * path from the record to the value at fault. A reader holds its object and the path that led
 * there. child() and element() make readers for nested objects with that path extended, so an
 * error deep inside names every key and array position on the way. Members are found through
 * required(), which raises keyNotFound. Each typed accessor then checks the JSON kind and raises
 * typeMismatch, with a message naming what was expected and what was found.
 */
#include "setup/DecodingReader.h"

#include <limits>

namespace tolvane {
namespace {

// Every kind not listed above, the integer, unsigned and float kinds among them, is described as a
// number.
std::string_view kindOf(const JsonValue& value) {
    switch (value.type()) {
    case JsonValue::value_t::null:
        return "null";
    case JsonValue::value_t::boolean:
        return "a boolean";
    case JsonValue::value_t::string:
        return "a text";
    case JsonValue::value_t::array:
        return "an array";
    case JsonValue::value_t::object:
        return "an object";
    default:
        return "a number";
    }
}

// Example: expected("an integer", a value of 2.5) gives "Expected to decode an integer but found a
// number instead."
std::string expected(std::string_view type, const JsonValue& found) {
    return "Expected to decode " + std::string(type) + " but found " + std::string(kindOf(found)) +
           " instead.";
}

} // namespace

DecodingReader::DecodingReader(const JsonValue& value, std::string_view type, std::vector<std::string> path)
    : object_(value), path_(std::move(path)) {
    // The error carries the path this reader was given, so a non-object element names its array
    // position as the last step.
    if (!value.is_object())
        mismatch(expected(type, value));
}

// Uses the reader's own path without a key, as the fault is the object itself.
void DecodingReader::mismatch(std::string_view description) const {
    throw DecodingError(DecodingError::Kind::typeMismatch, path_, std::string(description));
}

std::vector<std::string> DecodingReader::pathTo(std::string_view key) const {
    auto path = path_;
    path.emplace_back(key);
    return path;
}

// Example: path {"batch"} with key "questions" and index 2 gives {"batch", "questions", "2"}.
std::vector<std::string> DecodingReader::pathTo(std::string_view key, std::size_t index) const {
    auto path = pathTo(key);
    path.push_back(std::to_string(index));
    return path;
}

const JsonValue& DecodingReader::required(std::string_view key) const {
    const auto found = object_.find(key);
    if (found == object_.end())
        throw DecodingError(DecodingError::Kind::keyNotFound, pathTo(key),
                            "No value associated with key \"" + std::string(key) + "\".");
    return *found;
}

DecodingReader DecodingReader::child(std::string_view key, std::string_view type) const {
    return DecodingReader(required(key), type, pathTo(key));
}

const JsonValue& DecodingReader::array(std::string_view key) const {
    const auto& value = required(key);
    if (!value.is_array())
        throw DecodingError(DecodingError::Kind::typeMismatch, pathTo(key), expected("an array", value));
    return value;
}

DecodingReader DecodingReader::element(std::string_view key, std::size_t index, std::string_view type) const {
    return DecodingReader(array(key).at(index), type, pathTo(key, index));
}

std::string DecodingReader::string(std::string_view key) const {
    const auto& value = required(key);
    if (!value.is_string())
        throw DecodingError(DecodingError::Kind::typeMismatch, pathTo(key), expected("a text", value));
    return value.get<std::string>();
}

std::optional<std::string> DecodingReader::optionalString(std::string_view key) const {
    const auto found = object_.find(key);
    // A null counts as absent here, though string() would reject it; any other value that is not a
    // text still throws through string().
    if (found == object_.end() || found->is_null())
        return std::nullopt;
    return string(key);
}

std::int64_t DecodingReader::integer(std::string_view key) const {
    const auto& value = required(key);
    // Only an integer token counts: the parser turns an integer beyond 64 bits into a float, which
    // may round back into range.
    if (value.is_number_unsigned() &&
        value.get<std::uint64_t>() <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
        return static_cast<std::int64_t>(value.get<std::uint64_t>());
    // The unsigned test is repeated because unsigned values also count as integers, and those past
    // the limit must not be read as signed.
    if (value.is_number_integer() && !value.is_number_unsigned())
        return value.get<std::int64_t>();
    throw DecodingError(DecodingError::Kind::typeMismatch, pathTo(key), expected("an integer", value));
}

bool DecodingReader::boolean(std::string_view key) const {
    const auto& value = required(key);
    if (!value.is_boolean())
        throw DecodingError(DecodingError::Kind::typeMismatch, pathTo(key), expected("a boolean", value));
    return value.get<bool>();
}

std::vector<std::string> DecodingReader::strings(std::string_view key) const {
    const auto& items = array(key);
    std::vector<std::string> read;
    read.reserve(items.size());
    // Each element is checked on its own, so the error names the first position holding a value
    // that is not a text.
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (!items[i].is_string())
            throw DecodingError(DecodingError::Kind::typeMismatch, pathTo(key, i),
                                expected("a text", items[i]));
        read.push_back(items[i].get<std::string>());
    }
    return read;
}

} // namespace tolvane
