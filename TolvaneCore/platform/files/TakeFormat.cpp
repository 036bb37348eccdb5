/*
 * Converts a TakeFormat to and from its text name and JSON; parsing tries the name of each entry
 * in allTakeFormats, and from_json throws JsonError for any other text.
 */
#include "platform/files/TakeFormat.h"

namespace tolvane {

std::string_view toString(TakeFormat format) {
    return format == TakeFormat::caf ? "caf" : "wav";
}

// Exact, case-sensitive match, so "CAF" or " caf" gives nothing.
std::optional<TakeFormat> takeFormatFromString(std::string_view text) {
    for (const auto format : allTakeFormats)
        if (toString(format) == text)
            return format;
    return std::nullopt;
}

void to_json(JsonValue& json, TakeFormat format) {
    json = std::string(toString(format));
}

void from_json(const JsonValue& json, TakeFormat& format) {
    const auto text = Json::asString(json, "format");
    const auto parsed = takeFormatFromString(text);
    if (!parsed)
        throw JsonError("unknown take format \"" + text + "\"");
    format = *parsed;
}

} // namespace tolvane
