#include "model/TraceLog.h"

#include "online/Secrets.h"
#include "support/Iso8601.h"
#include "support/Utf8.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <utility>

namespace tolvane {
namespace {

constexpr std::array<std::pair<char, std::string_view>, 4> namedEscapes{
    {{'\\', "\\\\"}, {'\n', "\\n"}, {'\r', "\\r"}, {'\t', "\\t"}}};

std::string hexEscape(const char* prefix, unsigned char code) {
    char text[8];
    std::snprintf(text, sizeof text, "%s%02x", prefix, static_cast<unsigned>(code));
    return text;
}

} // namespace

std::string TraceLog::line(SystemTime time, std::string_view text) {
    std::string line = Iso8601::format(time);
    line += ' ';
    line += text;
    line += '\n';
    return line;
}

std::string TraceLog::printable(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    Utf8::forEachCodePoint(text, [&out](std::int32_t c, std::string_view spelled) {
        const auto named = std::find_if(namedEscapes.begin(), namedEscapes.end(),
                                        [c](const auto& escape) { return escape.first == c; });
        if (c < 0) {
            // Bytes that are not UTF-8 (in a link, a file name) would make the whole file binary
            // to the tools that search it.
            for (const char byte : spelled)
                out += hexEscape("\\x", static_cast<unsigned char>(byte));
        } else if (named != namedEscapes.end()) {
            out += named->second;
        } else if (c < 0x20 || c == 0x7f) {
            out += hexEscape("\\x", static_cast<unsigned char>(c));
        } else if (c >= 0x80 && c <= 0x9f) {
            // Terminals take U+009B, for one, as the start of an escape sequence.
            out += hexEscape("\\u00", static_cast<unsigned char>(c));
        } else {
            out += spelled;
        }
    });
    return out;
}

void TraceLog::write(std::string_view message) const {
    // Masked before it is escaped: the masking reads the message as it was made.
    const std::string masked = printable(Secrets::redacted(message));
    // The system log first: its copy survives when the file cannot be written.
    sink_.systemLog(masked);
    sink_.append(line(clock_.now(), masked));
}

} // namespace tolvane
