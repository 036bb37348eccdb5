#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace tolvane {

/** The formats of copies and exports, in the order they are offered. */
enum class ExportFormat { wav, flac, alac, aac };

inline constexpr std::array<ExportFormat, 4> allExportFormats{ExportFormat::wav, ExportFormat::flac,
                                                              ExportFormat::alac, ExportFormat::aac};

/** "wav", "flac", "alac" or "aac": the stored name. */
std::string_view toString(ExportFormat format);
/** The format of exactly one of the stored names; any other text ("off", "AAC") gives nothing. */
std::optional<ExportFormat> exportFormatFromString(std::string_view text);
/** "WAV, 24-bit", "FLAC, lossless", "Apple Lossless" or "AAC, 256 kbps". */
std::string_view label(ExportFormat format);
/** "wav", "flac" or "m4a": Apple Lossless and AAC share the extension. */
std::string_view fileExtension(ExportFormat format);

} // namespace tolvane
