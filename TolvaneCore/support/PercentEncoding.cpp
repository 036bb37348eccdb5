/*
 * Percent-encodes bytes in two ways. One is through GLib's g_uri_escape_bytes, cutting the text at
 * each NUL byte and writing "%00" for it. The other is through ICU's general categories, for the
 * letters-and-digits form.
 */
#include "support/PercentEncoding.h"

#include "support/Utf8.h"

#include <glib.h>
#include <unicode/uchar.h>

#include <algorithm>
#include <memory>

namespace tolvane {
namespace {

constexpr char hex[] = "0123456789ABCDEF";

void appendEscaped(std::string& out, unsigned char byte) {
    out += '%';
    // The high four bits come first: byte 0x2F gives "%2F".
    out += hex[byte >> 4];
    out += hex[byte & 15];
}

/** GLib's escaping of text without NUL bytes: the unreserved characters and `alsoKept` stay. */
std::string escapedByGlib(std::string_view part, const std::string& alsoKept) {
    if (part.empty())
        return {};
    const std::unique_ptr<char, decltype(&g_free)> escaped(
        g_uri_escape_bytes(reinterpret_cast<const guint8*>(part.data()), part.size(),
                           alsoKept.empty() ? nullptr : alsoKept.c_str()),
        g_free);
    // Copied into the returned string before g_free releases GLib's buffer.
    return escaped.get();
}

} // namespace

std::string PercentEncoding::encode(std::string_view text, std::string_view alsoKept) {
    const std::string kept(alsoKept);
    std::string out;
    // GLib keeps a NUL byte as it is, and its text ends there: NUL bytes are escaped here instead.
    for (std::size_t start = 0;;) {
        // When no NUL is left, find gives npos, which min turns into text.size(). "a\0b" yields
        // the escape of "a", then "%00", then the escape of "b"; a trailing NUL leaves an empty
        // last piece.
        const std::size_t end = std::min(text.find('\0', start), text.size());
        out += escapedByGlib(text.substr(start, end - start), kept);
        if (end == text.size())
            return out;
        out += "%00";
        start = end + 1;
    }
}

std::string PercentEncoding::encodeKeepingLettersAndDigits(std::string_view text) {
    if (!Utf8::isValid(text))
        return std::string(text);
    std::string out;
    out.reserve(text.size() * 3);
    Utf8::forEachCodePoint(text, [&out](std::int32_t c, std::string_view spelled) {
        // A letter such as "é" is kept whole; a space becomes "%20", and each byte of a multibyte
        // symbol is escaped.
        if ((U_GET_GC_MASK(c) & (U_GC_L_MASK | U_GC_M_MASK | U_GC_N_MASK)) != 0)
            out += spelled;
        else
            for (const char byte : spelled)
                appendEscaped(out, static_cast<unsigned char>(byte));
    });
    return out;
}

std::string PercentEncoding::query(const std::vector<std::pair<std::string, std::string>>& items) {
    std::string out;
    for (const auto& [name, value] : items) {
        if (!out.empty())
            out += '&';
        // encode() with no keep-list escapes "=" and "&" inside names and values, so they cannot
        // split an item.
        out += encode(name) + "=" + encode(value);
    }
    return out;
}

} // namespace tolvane
