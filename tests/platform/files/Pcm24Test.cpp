/*
 * Checks that Pcm24::packLittleEndian turns float samples into three-byte little-endian signed
 * integers scaled by 2^23, with clipping at both ends. It also checks that it writes exactly three
 * bytes per sample for counts from 0 to 23. Each test packs a batch in one call and reads the
 * bytes back with a local sign-extending decoder, so the packer is judged only by its output
 * bytes.
 */
#include "platform/files/Pcm24.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

using namespace tolvane;

namespace {

// Puts the three bytes together low byte first, then shifts them to the top of 32 bits and back so
// that the arithmetic right shift copies bit 23 upward. For example, bytes 00 00 80 give 0x800000,
// then 0x80000000, then -8388608.
std::int32_t unpacked(const std::uint8_t* bytes) {
    const std::uint32_t value = bytes[0] | (bytes[1] << 8) | (std::uint32_t(bytes[2]) << 16);
    return static_cast<std::int32_t>(value << 8) >> 8; // sign-extend the 24 bits
}

} // namespace

TEST(Pcm24, FullScaleIsOneAndWhatLiesBeyondIsClippedNotWrapped) {
    constexpr float inf = std::numeric_limits<float>::infinity();
    // Positive values stop at 8388607 while negative ones reach -8388608. As a float, 0.999f is
    // exactly 8380219.5/8388608, so the halves-away rule makes it 8380220. 8388606.5/8388608
    // likewise rounds up to the largest code without being clipped.
    const struct {
        float sample;
        std::int32_t value;
    } cases[] = {
        {0.0f, 0},
        {-0.0f, 0},
        {0.5f, 4194304},
        {-0.5f, -4194304},
        {1.0f, 8388607},
        {-1.0f, -8388608},
        {1.5f, 8388607},
        {-3.0f, -8388608},
        {inf, 8388607},
        {-inf, -8388608},
        {std::nanf(""), 0},
        {1.0f / 8388608, 1},
        {-1.0f / 8388608, -1},
        {0.4f / 8388608, 0},
        {0.6f / 8388608, 1},
        {0.999f, 8380220},
        {0.5f / 8388608, 1}, // halves go away from zero
        {-0.5f / 8388608, -1},
        {2.5f / 8388608, 3},
        {-2.5f / 8388608, -3},
        {8388606.5f / 8388608, 8388607},
    };
    std::vector<float> samples;
    for (const auto& c : cases)
        samples.push_back(c.sample);
    std::vector<std::uint8_t> bytes(samples.size() * Pcm24::bytesPerSample);
    Pcm24::packLittleEndian(samples.data(), samples.size(), bytes.data());
    for (std::size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(unpacked(&bytes[3 * i]), cases[i].value) << "sample " << cases[i].sample;
}

TEST(Pcm24, EveryLengthPacksTheSameBytesAndWritesNoFurther) {
    // Lengths that end inside a group of four and after it, and runs of mixed signs and levels.
    std::vector<float> samples;
    for (int i = 0; i < 23; ++i)
        samples.push_back(std::sin(static_cast<float>(i) * 0.9f) * (i % 3 == 0 ? 1.2f : 0.7f));
    std::vector<std::uint8_t> whole(samples.size() * Pcm24::bytesPerSample);
    Pcm24::packLittleEndian(samples.data(), samples.size(), whole.data());
    for (std::size_t count = 0; count <= samples.size(); ++count) {
        // The 8 spare bytes are preset to 0xAB, so a store past count * 3 bytes shows up, even one
        // made while finishing a partial group.
        std::vector<std::uint8_t> bytes(whole.size() + 8, 0xAB);
        Pcm24::packLittleEndian(samples.data(), count, bytes.data());
        const std::size_t used = count * Pcm24::bytesPerSample;
        EXPECT_TRUE(
            std::equal(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(used), bytes.begin()))
            << count << " samples";
        EXPECT_TRUE(std::all_of(bytes.begin() + static_cast<std::ptrdiff_t>(used), bytes.end(),
                                [](std::uint8_t byte) { return byte == 0xAB; }))
            << count << " samples write beyond their bytes";
    }
    for (std::size_t i = 0; i < samples.size(); ++i) {
        // Samples above 1 clip to the largest code, 8388607/8388608, so the reference is clamped
        // there rather than at 1.
        const float clipped = std::clamp(samples[i], -1.0f, 8388607.0f / 8388608);
        EXPECT_NEAR(unpacked(&whole[3 * i]), clipped * 8388608, 0.5) << "sample " << i;
    }
}
