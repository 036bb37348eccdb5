#pragma once

#include "support/PreferenceValue.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace tolvane {

/**
    The user's preferences: typed values under text keys. Stores implement the three raw
    operations; the typed reads below are written once on top of them, so every store reads a
    value by the same rules. A read never fails: a key that is absent or holds another kind gives
    nothing (or false for the lenient Boolean). Writing has no failure path either; a store that
    cannot persist keeps the value for the rest of the run. Implementations may be called from any
    thread.
*/
class Preferences {
public:
    virtual ~Preferences() = default;

    virtual std::optional<PreferenceValue> object(std::string_view key) const = 0;
    virtual void set(std::string_view key, PreferenceValue value) = 0;
    virtual void remove(std::string_view key) = 0;

    /** A text as itself; a number or Boolean as its decimal text ("1", "0.5"), as the platform reads it. */
    std::optional<std::string> text(std::string_view key) const;
    /** A Boolean, or a number that is exactly 0 or 1; a text or any other number gives nothing. */
    std::optional<bool> strictBoolean(std::string_view key) const;
    /**
        The platform's Boolean reading: absent gives false, a number is true when it is not 0, and a
        text is true when, after leading blanks and zeros, it starts with Y, y, T, t or a digit 1-9.
    */
    bool lenientBoolean(std::string_view key) const;
    /** A dictionary whose values are all texts; one value of another kind gives nothing. */
    std::optional<std::map<std::string, std::string>> textDictionary(std::string_view key) const;
    /**
        A dictionary whose values are all integers, where a real with an exact integer value counts
        as one; one value of another kind (a Boolean included) gives nothing.
    */
    std::optional<std::map<std::string, std::int64_t>> integerDictionary(std::string_view key) const;
    std::optional<SystemTime> date(std::string_view key) const;
    std::optional<PreferenceValue::Data> data(std::string_view key) const;
    std::optional<PreferenceValue::Url> url(std::string_view key) const;
};

} // namespace tolvane
