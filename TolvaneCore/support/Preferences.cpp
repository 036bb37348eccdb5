/*
 * Typed readers over object(key). Each takes the stored PreferenceValue and converts it by its own
 * rules. It gives none, or false for lenientBoolean, when the key is missing or the kind does not
 * fit. Integers may come from whole reals, Booleans from numbers or text, and texts from Booleans
 * and numbers.
 */
#include "support/Preferences.h"

#include <charconv>
#include <cmath>

namespace tolvane {
namespace {

std::string decimal(double value) {
    char buffer[32];
    // The shortest text that reads back as the same double, independent of the locale: 0.5 gives
    // "0.5" and 2.0 gives "2".
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
    return std::string(buffer, end);
}

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// Leading blanks and zeros are skipped; then Y, y, T, t or a digit from 1 to 9 means true. " 007"
// and "yes" are true, while "000" and "-1" are false.
bool textIsTrue(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && isBlank(text[i]))
        ++i;
    while (i < text.size() && text[i] == '0')
        ++i;
    if (i == text.size())
        return false;
    const char c = text[i];
    return c == 'Y' || c == 'y' || c == 'T' || c == 't' || (c >= '1' && c <= '9');
}

// An integer as stored, or a real with no fraction inside the int64_t range: 3.0 gives 3, while
// 2.5 and 1e19 give none.
std::optional<std::int64_t> exactInteger(const PreferenceValue& value) {
    if (const auto* integer = value.integer())
        return *integer;
    if (const auto* real = value.real()) {
        // 2^63 is exactly representable; every double below it that has no fraction fits.
        if (*real == std::trunc(*real) && *real >= -9223372036854775808.0 && *real < 9223372036854775808.0)
            return static_cast<std::int64_t>(*real);
    }
    return std::nullopt;
}

} // namespace

std::optional<std::string> Preferences::text(std::string_view key) const {
    const auto value = object(key);
    if (!value)
        return std::nullopt;
    if (const auto* text = value->text())
        return *text;
    // A Boolean reads as "1" or "0"; dates, data, URLs, lists and dictionaries give none.
    if (const auto* boolean = value->boolean())
        return *boolean ? "1" : "0";
    if (const auto* integer = value->integer())
        return std::to_string(*integer);
    if (const auto* real = value->real())
        return decimal(*real);
    return std::nullopt;
}

std::optional<bool> Preferences::strictBoolean(std::string_view key) const {
    const auto value = object(key);
    if (!value)
        return std::nullopt;
    if (const auto* boolean = value->boolean())
        return *boolean;
    // Only numbers exactly equal to 0 or 1 count: 1.0 is true, 2 and 0.5 give none, and text is
    // never read.
    if (value->integer() || value->real()) {
        const auto number = exactInteger(*value);
        // A none from exactInteger equals neither 0 nor 1, so the dereference only runs on a
        // value.
        if (number == 0 || number == 1)
            return *number == 1;
    }
    return std::nullopt;
}

bool Preferences::lenientBoolean(std::string_view key) const {
    const auto value = object(key);
    if (!value)
        return false;
    if (const auto* boolean = value->boolean())
        return *boolean;
    // Any nonzero number is true, including -1 and 0.5.
    if (const auto* integer = value->integer())
        return *integer != 0;
    if (const auto* real = value->real())
        return *real != 0;
    if (const auto* text = value->text())
        return textIsTrue(*text);
    return false;
}

std::optional<std::map<std::string, std::string>> Preferences::textDictionary(std::string_view key) const {
    const auto value = object(key);
    const auto* members = value ? value->dictionary() : nullptr;
    if (!members)
        return std::nullopt;
    std::map<std::string, std::string> result;
    // One member of another kind makes the whole result none rather than being skipped.
    for (const auto& [name, member] : *members) {
        const auto* text = member.text();
        if (!text)
            return std::nullopt;
        result.emplace(name, *text);
    }
    return result;
}

std::optional<std::map<std::string, std::int64_t>>
Preferences::integerDictionary(std::string_view key) const {
    const auto value = object(key);
    const auto* members = value ? value->dictionary() : nullptr;
    if (!members)
        return std::nullopt;
    std::map<std::string, std::int64_t> result;
    for (const auto& [name, member] : *members) {
        // Members stored as whole reals are accepted, by the rule of exactInteger.
        const auto number = exactInteger(member);
        if (!number)
            return std::nullopt;
        result.emplace(name, *number);
    }
    return result;
}

std::optional<SystemTime> Preferences::date(std::string_view key) const {
    const auto value = object(key);
    // Only a value stored as a date counts; text is never parsed as one. data() and url() follow
    // the same rule for their kinds.
    if (const auto* date = value ? value->date() : nullptr)
        return *date;
    return std::nullopt;
}

std::optional<PreferenceValue::Data> Preferences::data(std::string_view key) const {
    const auto value = object(key);
    if (const auto* data = value ? value->data() : nullptr)
        return *data;
    return std::nullopt;
}

std::optional<PreferenceValue::Url> Preferences::url(std::string_view key) const {
    const auto value = object(key);
    if (const auto* url = value ? value->url() : nullptr)
        return *url;
    return std::nullopt;
}

} // namespace tolvane
