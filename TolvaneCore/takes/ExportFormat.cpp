/*
 * Maps each export format to its stored name, shown label and file extension through one table
 * indexed by the enum's value; parsing searches the same table by name.
 */
#include "takes/ExportFormat.h"

namespace tolvane {
namespace {

struct FormatTexts {
    ExportFormat format;
    std::string_view name;
    std::string_view label;
    std::string_view extension;
};

constexpr std::array<FormatTexts, 4> formatTexts{{
    {ExportFormat::wav, "wav", "WAV, 24-bit", "wav"},
    {ExportFormat::flac, "flac", "FLAC, lossless", "flac"},
    {ExportFormat::alac, "alac", "Apple Lossless", "m4a"},
    {ExportFormat::aac, "aac", "AAC, 256 kbps", "m4a"},
}};

const FormatTexts& textsOf(ExportFormat format) {
    // The table's rows follow the enum's order, so the enum value is the row index.
    return formatTexts[static_cast<std::size_t>(format)];
}

} // namespace

std::string_view toString(ExportFormat format) {
    return textsOf(format).name;
}

std::optional<ExportFormat> exportFormatFromString(std::string_view text) {
    for (const auto& texts : formatTexts)
        if (texts.name == text)
            return texts.format;
    return std::nullopt;
}

std::string_view label(ExportFormat format) {
    return textsOf(format).label;
}

std::string_view fileExtension(ExportFormat format) {
    return textsOf(format).extension;
}

} // namespace tolvane
