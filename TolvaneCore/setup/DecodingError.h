#pragma once

#include "support/Json.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tolvane {

/**
    Why a setup record could not be read from JSON: a member is missing, or a value has the wrong
    JSON kind (a null, or a number with a fraction part or beyond 64 bits where an integer
    belongs).
    `codingPath` leads from the record being read to the value at fault: member names, and array
    positions in decimal; for a missing member it ends with that member's name. A JsonError, so
    readers of a larger document (a question batch) pass it on unchanged.
*/
class DecodingError : public JsonError {
public:
    enum class Kind { typeMismatch, keyNotFound };

    DecodingError(Kind kind, std::vector<std::string> codingPath, const std::string& description)
        : JsonError(description), kind_(kind), codingPath_(std::move(codingPath)) {}

    Kind kind() const { return kind_; }
    const std::vector<std::string>& codingPath() const { return codingPath_; }

private:
    Kind kind_;
    std::vector<std::string> codingPath_;
};

/**
    Reading a setup record member by member, each failure a DecodingError at its path. A reader
    stands for one JSON object; `child` and `element` descend into members and array items. The
    reader refers to the JSON value, which must outlive it.
*/
class DecodingReader {
public:
    /** Throws a type mismatch naming `type` unless `value` is an object. */
    DecodingReader(const JsonValue& value, std::string_view type, std::vector<std::string> path = {});

    const JsonValue& json() const { return object_; }
    const std::vector<std::string>& path() const { return path_; }
    bool contains(std::string_view key) const { return object_.contains(key); }

    /** A required member holding an object. */
    DecodingReader child(std::string_view key, std::string_view type) const;
    /** A required member holding an array; each item is read by `element`. */
    const JsonValue& array(std::string_view key) const;
    /** Item `index` of the array under `key`, which must be an object. */
    DecodingReader element(std::string_view key, std::size_t index, std::string_view type) const;

    std::string string(std::string_view key) const;
    /** Missing or null reads as nothing. */
    std::optional<std::string> optionalString(std::string_view key) const;
    /** An integer within 64 bits; 2.0, 1.5 and 1e30 are mismatches. */
    std::int64_t integer(std::string_view key) const;
    bool boolean(std::string_view key) const;
    /** Every item a text. */
    std::vector<std::string> strings(std::string_view key) const;

    [[noreturn]] void mismatch(std::string_view description) const;

private:
    const JsonValue& required(std::string_view key) const;
    std::vector<std::string> pathTo(std::string_view key) const;

    const JsonValue& object_;
    std::vector<std::string> path_;
};

} // namespace tolvane
