/*
 * Parses a signed decimal integer with std::from_chars after checking the sign and the first digit
 * itself.
 */
#include "support/IntegerText.h"

#include <charconv>

namespace tolvane::IntegerText {

std::optional<std::int64_t> parse(std::string_view text) {
    const bool plus = !text.empty() && text.front() == '+';
    // from_chars reads "-" but not "+", so "+" is dropped first. A second sign, as in "+-5", then
    // fails the digit check.
    if (plus)
        text.remove_prefix(1);
    const std::string_view digits = !plus && !text.empty() && text.front() == '-' ? text.substr(1) : text;
    if (digits.empty() || digits.front() < '0' || digits.front() > '9')
        return std::nullopt;
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

} // namespace tolvane::IntegerText
