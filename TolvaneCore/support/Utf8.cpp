/*
 * Validates, repairs and walks UTF-8 through ICU. Validity is read from the status of a conversion
 * that only measures. Repair runs only on text that fails that check, and re-encodes it one code
 * point at a time with U+FFFD in place of ill-formed bytes.
 */
#include "support/Utf8.h"

#include <unicode/ustring.h>
#include <unicode/utf8.h>

#include <limits>

namespace tolvane {

bool Utf8::isValid(std::string_view bytes) {
    // ICU takes lengths as int32_t, so longer text is reported invalid rather than cut short.
    if (bytes.size() > std::size_t(std::numeric_limits<int32_t>::max()))
        return false;
    UErrorCode status = U_ZERO_ERROR;
    int32_t length = 0;
    // Pre-flighting measures without writing: a full buffer is the answer for valid text.
    u_strFromUTF8(nullptr, 0, &length, bytes.data(), static_cast<int32_t>(bytes.size()), &status);
    // Valid non-empty text overflows the zero-capacity buffer; empty text succeeds or warns;
    // ill-formed input leaves an error status.
    return status == U_BUFFER_OVERFLOW_ERROR || status == U_STRING_NOT_TERMINATED_WARNING ||
           U_SUCCESS(status);
}

std::string Utf8::repaired(std::string_view bytes) {
    if (isValid(bytes))
        return std::string(bytes);
    std::string out;
    // One bad byte becomes the three bytes of U+FFFD, so repaired text can be longer than its
    // input.
    out.reserve(bytes.size() + 16);
    const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
    const auto length = static_cast<int64_t>(bytes.size());
    for (int64_t i = 0; i < length;) {
        UChar32 c = 0;
        U8_NEXT_OR_FFFD(data, i, length, c);
        uint8_t encoded[U8_MAX_LENGTH];
        int32_t size = 0;
        U8_APPEND_UNSAFE(encoded, size, c);
        out.append(reinterpret_cast<const char*>(encoded), static_cast<std::size_t>(size));
    }
    return out;
}

void Utf8::forEachCodePoint(std::string_view bytes,
                            const std::function<void(std::int32_t code, std::string_view spelled)>& each) {
    const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
    const auto length = static_cast<int64_t>(bytes.size());
    for (int64_t i = 0; i < length;) {
        const int64_t start = i;
        UChar32 c = 0;
        U8_NEXT(data, i, length, c);
        each(c, bytes.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(i - start)));
    }
}

} // namespace tolvane
