#include "platform/files/Pcm24.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using namespace tolvane;

namespace {

std::int32_t unpacked(const std::uint8_t* bytes) {
    const std::uint32_t value = bytes[0] | (bytes[1] << 8) | (std::uint32_t(bytes[2]) << 16);
    return static_cast<std::int32_t>(value << 8) >> 8; // sign-extend the 24 bits
}

} // namespace

TEST(Pcm24, FullScaleIsOneAndWhatLiesBeyondIsClippedNotWrapped) {
    constexpr float inf = std::numeric_limits<float>::infinity();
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
    };
    std::vector<float> samples;
    for (const auto& c : cases)
        samples.push_back(c.sample);
    std::vector<std::uint8_t> bytes(samples.size() * Pcm24::bytesPerSample);
    Pcm24::packLittleEndian(samples.data(), samples.size(), bytes.data());
    for (std::size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(unpacked(&bytes[3 * i]), cases[i].value) << "sample " << cases[i].sample;
}
