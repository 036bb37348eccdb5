/*
 * Maps letter case with ICU in the root locale, so the result never depends on the process locale.
 * Each function converts UTF-8 to an ICU string, maps it and converts it back.
 */
#include "support/TextCase.h"

#include "support/Graphemes.h"

#include <unicode/locid.h>
#include <unicode/unistr.h>

namespace tolvane::TextCase {

namespace {

icu::UnicodeString unicodeOf(std::string_view utf8) {
    // The length is narrowed to int32_t for ICU.
    return icu::UnicodeString::fromUTF8(icu::StringPiece(utf8.data(), static_cast<int32_t>(utf8.size())));
}

std::string utf8Of(const icu::UnicodeString& text) {
    std::string result;
    text.toUTF8String(result);
    return result;
}

} // namespace

std::string lowercased(std::string_view utf8) {
    auto text = unicodeOf(utf8);
    text.toLower(icu::Locale::getRoot());
    return utf8Of(text);
}

std::string uppercasedFirst(std::string_view utf8) {
    // Only the first grapheme is converted and mapped; the rest is appended byte for byte, so
    // "ßig" gives "SS" plus "ig" and bad UTF-8 later on stays untouched.
    const auto first = Graphemes::first(utf8, 1);
    auto text = unicodeOf(first);
    text.toUpper(icu::Locale::getRoot());
    return utf8Of(text) + std::string(utf8.substr(first.size()));
}

} // namespace tolvane::TextCase
