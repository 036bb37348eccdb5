#pragma once

#include "setup/DecodingError.h"
#include "support/Json.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tolvane {

/**
    Reading a setup record member by member, each failure a DecodingError at its path. A reader
    stands for one JSON object; `child` and `element` descend into members and array items. The
    reader refers to the JSON value, which must outlive it.
*/
class DecodingReader {
public:
    /** Throws a type mismatch naming `type` unless `value` is an object. */
    DecodingReader(const JsonValue& value, std::string_view type, std::vector<std::string> path = {});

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
    /** An integer token within 64 bits; 2.0, 1.5 and 1e30 are mismatches. */
    std::int64_t integer(std::string_view key) const;
    bool boolean(std::string_view key) const;
    /** Every item a text. */
    std::vector<std::string> strings(std::string_view key) const;

    /** Fails with a type mismatch at this object's path. */
    [[noreturn]] void mismatch(std::string_view description) const;

private:
    const JsonValue& required(std::string_view key) const;
    std::vector<std::string> pathTo(std::string_view key) const;
    /** The path to item `index` of the array under `key`. */
    std::vector<std::string> pathTo(std::string_view key, std::size_t index) const;

    const JsonValue& object_;
    std::vector<std::string> path_;
};

} // namespace tolvane
