/*
 * Checks PngImage's whole-file validation and decoding against a tiny fixture image and altered
 * copies of it. The copies have a broken checksum, a cut-off end or an oversized header, alongside
 * plain text and no bytes at all. decodes answers only yes or no, while decode returns the pixels
 * or nothing.
 */
#include "platform/files/PngImage.h"

#include "fixtures/TinyPng.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

using namespace tolvane;
using namespace tolvane::test;

TEST(PngImage, DecodesOnlyWholeImagesOfASensibleSize) {
    const auto whole = tinyPng();
    auto badChecksum = whole;
    // A PNG ends with a 12-byte end chunk, so the four bytes just before it are the checksum of
    // the chunk that precedes it.
    badChecksum[badChecksum.size() - 16] ^= 0xff; // the pixel data's checksum
    auto huge = whole;
    // The header of an image 100000 pixels wide, with its checksum.
    const std::vector<std::uint8_t> wideHeader = {0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44, 0x52, 0x00,
                                                  0x01, 0x86, 0xa0, 0x00, 0x00, 0x00, 0x01, 0x08, 0x06,
                                                  0x00, 0x00, 0x00, 0x5d, 0x7e, 0x16, 0xd5};
    // The header chunk starts right after the 8-byte PNG signature, so only the stated size
    // changes and the rest of the file stays as it was.
    std::copy(wideHeader.begin(), wideHeader.end(), huge.begin() + 8);
    const std::string text = "not a picture";

    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
        bool decodes;
    };
    const Case cases[] = {
        {"a whole image", whole, true},
        {"nothing", {}, false},
        {"text", {text.begin(), text.end()}, false},
        {"the header alone", {whole.begin(), whole.begin() + 33}, false},
        {"pixel data that fails its checksum", badChecksum, false},
        {"an image too wide to decode", huge, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PngImage::decodes(c.bytes), c.decodes) << c.what;
}

TEST(PngImage, DecodesToUnpremultipliedRgbaRows) {
    const auto pixels = PngImage::decode(tinyPng());
    ASSERT_TRUE(pixels);
    EXPECT_EQ(pixels->width, 1);
    EXPECT_EQ(pixels->height, 1);
    EXPECT_EQ(pixels->rgba, (std::vector<std::uint8_t>{255, 128, 0, 255}));
    EXPECT_FALSE(PngImage::decode({0x89, 0x50, 0x4e, 0x47}));
}
