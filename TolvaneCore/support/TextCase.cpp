#include "support/TextCase.h"

#include <unicode/locid.h>
#include <unicode/unistr.h>

namespace tolvane::TextCase {

std::string lowercased(std::string_view utf8) {
    auto text =
        icu::UnicodeString::fromUTF8(icu::StringPiece(utf8.data(), static_cast<int32_t>(utf8.size())));
    text.toLower(icu::Locale::getRoot());
    std::string result;
    text.toUTF8String(result);
    return result;
}

} // namespace tolvane::TextCase
