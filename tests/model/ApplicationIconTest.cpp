#include "model/ApplicationIcon.h"

#include <gtest/gtest.h>

#include <string>

using namespace tolvane;

TEST(ApplicationIcon, IsAWholeSquarePngBuiltIn) {
    const auto& png = ApplicationIcon::png();
    const std::string bytes(png.begin(), png.end());
    ASSERT_GT(bytes.size(), 33u);
    EXPECT_EQ(bytes.substr(0, 8), "\x89PNG\r\n\x1a\n");
    EXPECT_EQ(bytes.substr(12, 4), "IHDR");
    const auto number = [&](std::size_t at) {
        return static_cast<unsigned char>(bytes[at]) << 24 | static_cast<unsigned char>(bytes[at + 1]) << 16 |
               static_cast<unsigned char>(bytes[at + 2]) << 8 | static_cast<unsigned char>(bytes[at + 3]);
    };
    EXPECT_EQ(number(16), 256);
    EXPECT_EQ(number(20), 256);
    EXPECT_EQ(bytes.substr(bytes.size() - 8, 4), "IEND") << "the whole file, not a cut one";
}
