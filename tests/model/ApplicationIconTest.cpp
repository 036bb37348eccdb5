/*
 * Checks that the built-in application icon decodes as a PNG and that its header gives a 256 by
 * 256 image.
 */
#include "model/ApplicationIcon.h"

#include "platform/files/PngImage.h"

#include <gtest/gtest.h>

#include <string>

using namespace tolvane;

TEST(ApplicationIcon, IsAWholeSquarePngBuiltIn) {
    const auto& png = ApplicationIcon::png();
    EXPECT_TRUE(PngImage::decodes(png)) << "every pixel reads";
    // In a PNG, the first chunk type sits at bytes 12 to 15, after the 8-byte signature and a
    // 4-byte length. Width and height are big-endian 32-bit values at bytes 16 and 20, so at least
    // 24 bytes are needed.
    const std::string bytes(png.begin(), png.end());
    ASSERT_GT(bytes.size(), 24u);
    const auto number = [&](std::size_t at) {
        return static_cast<unsigned char>(bytes[at]) << 24 | static_cast<unsigned char>(bytes[at + 1]) << 16 |
               static_cast<unsigned char>(bytes[at + 2]) << 8 | static_cast<unsigned char>(bytes[at + 3]);
    };
    EXPECT_EQ(bytes.substr(12, 4), "IHDR");
    EXPECT_EQ(number(16), 256) << "width";
    EXPECT_EQ(number(20), 256) << "height";
}
