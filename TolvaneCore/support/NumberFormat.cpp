/*
 * Builds number texts with std::to_chars and its own digit grouping, so no output depends on the
 * process locale.
 */
#include "support/NumberFormat.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace tolvane::NumberFormat {
namespace {

template <class Real>
std::string shortestReal(Real value) {
    // Without these checks, to_chars could write "-nan", and "nan" would have ".0" appended below.
    if (std::isnan(value))
        return "nan";
    if (std::isinf(value))
        return value < 0 ? "-inf" : "inf";
    char buffer[64];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
    std::string text(buffer, end);
    // 1954 comes out as "1954" and gains ".0"; "1e+16" and "0.1" stay as they are.
    if (text.find_first_of(".e") == std::string::npos)
        text += ".0";
    return text;
}

} // namespace

std::string grouped(std::int64_t value) {
    // Work on the unsigned magnitude so that the most negative value has one too.
    std::uint64_t magnitude =
        value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
    std::string reversed;
    int digits = 0;
    do {
        // Digits are written from the right with a comma before the 4th, 7th and so on. 1234567
        // becomes "765,432,1", then "-1,234,567" after the sign is added and the text reversed.
        if (digits > 0 && digits % 3 == 0)
            reversed.push_back(',');
        reversed.push_back(static_cast<char>('0' + magnitude % 10));
        magnitude /= 10;
        ++digits;
    } while (magnitude > 0);
    if (value < 0)
        reversed.push_back('-');
    std::reverse(reversed.begin(), reversed.end());
    return reversed;
}

std::string shortest(double value) {
    return shortestReal(value);
}

std::string shortest(float value) {
    return shortestReal(value);
}

std::string fixed(double value, int decimals) {
    // The largest double has 309 digits before the point.
    char buffer[400];
    // A decimals count outside 0 to 17 is clamped, so -3 writes no fraction.
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed,
                                   std::clamp(decimals, 0, 17))
                         .ptr;
    return std::string(buffer, end);
}

} // namespace tolvane::NumberFormat
