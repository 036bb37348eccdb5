/*
 * Checks that allExportFormats lists WAV, FLAC, ALAC and AAC in that order. For each format, its
 * name, label and file extension must match, and parsing its name must give the same format back.
 */
#include "takes/ExportFormat.h"

#include <gtest/gtest.h>

#include <string>

using namespace tolvane;

TEST(ExportFormat, OffersFourFormatsInOrderWithTheirNamesLabelsAndExtensions) {
    const struct {
        ExportFormat format;
        const char* name;
        const char* label;
        const char* extension;
    } expected[] = {
        {ExportFormat::wav, "wav", "WAV, 24-bit", "wav"},
        {ExportFormat::flac, "flac", "FLAC, lossless", "flac"},
        {ExportFormat::alac, "alac", "Apple Lossless", "m4a"},
        {ExportFormat::aac, "aac", "AAC, 256 kbps", "m4a"},
    };
    ASSERT_EQ(allExportFormats.size(), std::size(expected));
    for (std::size_t i = 0; i < allExportFormats.size(); ++i) {
        const auto format = allExportFormats[i];
        EXPECT_EQ(format, expected[i].format) << i;
        EXPECT_EQ(toString(format), expected[i].name);
        EXPECT_EQ(label(format), expected[i].label);
        EXPECT_EQ(fileExtension(format), expected[i].extension);
        EXPECT_EQ(exportFormatFromString(expected[i].name), format);
    }
    // Parsing is exact, so each of these gives no format: other letter case, a file extension, a
    // trailing space, or empty text.
    for (const char* other : {"off", "AAC", "m4a", "wav ", ""})
        EXPECT_EQ(exportFormatFromString(other), std::nullopt) << other;
}
