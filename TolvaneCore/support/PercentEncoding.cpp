#include "support/PercentEncoding.h"

#include "support/Utf8.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

namespace tolvane {
namespace {

constexpr char hex[] = "0123456789ABCDEF";

void appendEscaped(std::string& out, unsigned char byte) {
    out += '%';
    out += hex[byte >> 4];
    out += hex[byte & 15];
}

bool isUnreserved(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_' || c == '~';
}

} // namespace

std::string PercentEncoding::encode(std::string_view text, std::string_view alsoKept) {
    std::string out;
    out.reserve(text.size() * 3);
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (isUnreserved(byte) || alsoKept.find(c) != std::string_view::npos) {
            out += c;
        } else {
            appendEscaped(out, byte);
        }
    }
    return out;
}

std::string PercentEncoding::encodeKeepingLettersAndDigits(std::string_view text) {
    if (!Utf8::isValid(text))
        return std::string(text);
    std::string out;
    out.reserve(text.size() * 3);
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    const auto length = static_cast<int32_t>(text.size());
    for (int32_t i = 0; i < length;) {
        const int32_t start = i;
        UChar32 c = 0;
        U8_NEXT(bytes, i, length, c);
        const bool kept = (U_GET_GC_MASK(c) & (U_GC_L_MASK | U_GC_M_MASK | U_GC_N_MASK)) != 0;
        for (int32_t k = start; k < i; ++k) {
            if (kept)
                out += static_cast<char>(bytes[k]);
            else
                appendEscaped(out, bytes[k]);
        }
    }
    return out;
}

std::string PercentEncoding::query(const std::vector<std::pair<std::string, std::string>>& items) {
    std::string out;
    for (const auto& [name, value] : items) {
        if (!out.empty())
            out += '&';
        out += encode(name) + "=" + encode(value);
    }
    return out;
}

} // namespace tolvane
