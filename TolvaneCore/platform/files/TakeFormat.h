#pragma once

#include "support/Json.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace tolvane {

/** The take file format, as named in preferences, the recorder state and the recorder's command line. */
enum class TakeFormat { caf, wav };

inline constexpr std::array<TakeFormat, 2> allTakeFormats{TakeFormat::caf, TakeFormat::wav};

/** "caf" or "wav". */
std::string_view toString(TakeFormat format);
/** The format of exactly "caf" or "wav"; any other text gives nothing. */
std::optional<TakeFormat> takeFormatFromString(std::string_view text);

void to_json(JsonValue& json, TakeFormat format);
/** Throws JsonError for anything but the text "caf" or "wav". */
void from_json(const JsonValue& json, TakeFormat& format);

} // namespace tolvane
