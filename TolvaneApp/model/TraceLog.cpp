#include "model/TraceLog.h"

#include "online/Secrets.h"
#include "support/Iso8601.h"

#include <algorithm>
#include <array>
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

/** U+0080 to U+009F in UTF-8; terminals take U+009B, for one, as the start of an escape sequence. */
bool startsWithC1Control(std::string_view text) {
    return text.size() >= 2 && static_cast<unsigned char>(text[0]) == 0xc2 &&
           static_cast<unsigned char>(text[1]) >= 0x80 && static_cast<unsigned char>(text[1]) <= 0x9f;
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
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const auto byte = static_cast<unsigned char>(c);
        const auto named = std::find_if(namedEscapes.begin(), namedEscapes.end(),
                                        [c](const auto& escape) { return escape.first == c; });
        if (named != namedEscapes.end())
            out += named->second;
        else if (byte < 0x20 || byte == 0x7f)
            out += hexEscape("\\x", byte);
        else if (startsWithC1Control(text.substr(i)))
            out += hexEscape("\\u00", static_cast<unsigned char>(text[++i]));
        else
            out += c;
    }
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
