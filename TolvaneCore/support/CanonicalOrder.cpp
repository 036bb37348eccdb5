/*
 * Normalizes UTF-8 text to NFC with ICU and orders texts by the bytes of their normalized forms.
 * If the normalizer cannot be had, or normalizing fails, the converted text is returned
 * unnormalized.
 */
#include "support/CanonicalOrder.h"

#include <unicode/normalizer2.h>
#include <unicode/unistr.h>

namespace tolvane::CanonicalOrder {

std::string normalized(std::string_view utf8) {
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(status);
    const auto text =
        icu::UnicodeString::fromUTF8(icu::StringPiece(utf8.data(), static_cast<int32_t>(utf8.size())));
    std::string result;
    // fromUTF8 has already replaced bad sequences, so even this fallback returns well-formed
    // UTF-8.
    if (U_FAILURE(status)) {
        text.toUTF8String(result);
        return result;
    }
    const auto composed = nfc->normalize(text, status);
    (U_SUCCESS(status) ? composed : text).toUTF8String(result);
    return result;
}

bool less(std::string_view a, std::string_view b) {
    // Byte order of UTF-8 is the order of the scalar values it encodes.
    return normalized(a) < normalized(b);
}

} // namespace tolvane::CanonicalOrder
