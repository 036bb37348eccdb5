/*
 * Trims Unicode white space by stepping through UTF-8 with ICU's macros. firstKept walks forward
 * to the first kept character. endKept walks back but never past that start, so all-blank text
 * gives an empty range. isBlank reuses firstKept.
 */
#include "support/TextTrim.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

namespace tolvane::TextTrim {
namespace {

int32_t length(std::string_view text) {
    return static_cast<int32_t>(text.size());
}

/** The offset after the leading white space of `text`. */
int32_t firstKept(std::string_view text) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    int32_t i = 0;
    while (i < length(text)) {
        const int32_t at = i;
        UChar32 c;
        U8_NEXT(bytes, i, length(text), c);
        // A negative c marks a malformed sequence; trimming stops there, so bad bytes are kept.
        if (c < 0 || !u_isUWhiteSpace(c))
            return at;
    }
    return i;
}

/** The offset after the last character of `text` that is not white space. */
int32_t endKept(std::string_view text, int32_t from) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    int32_t i = length(text);
    while (i > from) {
        const int32_t end = i;
        UChar32 c;
        // `from` bounds the backward step, so it cannot reread bytes that firstKept already
        // trimmed.
        U8_PREV(bytes, from, i, c);
        if (c < 0 || !u_isUWhiteSpace(c))
            return end;
    }
    return i;
}

} // namespace

std::string trimmed(std::string_view utf8) {
    const int32_t start = firstKept(utf8);
    const int32_t end = endKept(utf8, start);
    return std::string(utf8.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start)));
}

bool isBlank(std::string_view utf8) {
    return firstKept(utf8) == length(utf8);
}

} // namespace tolvane::TextTrim
