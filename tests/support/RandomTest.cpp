/*
 * Checks SplitMix64 and RandomDraw against fixed inputs. Scripted hands RandomDraw chosen raw
 * outputs and counts how many it consumed, which exposes rejected draws; SystemRandom only has to
 * give two different values.
 */
#include "support/RandomDraw.h"
#include "support/SplitMix64.h"
#include "support/SystemRandom.h"

#include <gtest/gtest.h>

#include <vector>

using namespace tolvane;

namespace {

/** Hands out the given outputs in order. */
struct Scripted {
    using result_type = std::uint64_t;
    static constexpr result_type min() { return 0; }
    static constexpr result_type max() { return ~result_type(0); }

    std::vector<std::uint64_t> outputs;
    std::size_t used = 0;
    result_type operator()() { return outputs.at(used++); }
};

} // namespace

TEST(SplitMix64, PublishedSequence) {
    SplitMix64 zero(0);
    EXPECT_EQ(zero(), 0xe220a8397b1dcdafull);
    EXPECT_EQ(zero(), 0x6e789e6aa1b965f4ull);
    EXPECT_EQ(zero(), 0x06c45d188009454full);
    // The expectation implies each draw adds 0x9e3779b97f4a7c15 to the state modulo 2^64, so
    // seeding with 1 minus it must leave exactly 1.
    SplitMix64 wrapped(1 - 0x9e3779b97f4a7c15ull);
    wrapped();
    EXPECT_EQ(wrapped.state, 1u) << "the state wraps around";
}

TEST(RandomDraw, UnitAndBoundedDraws) {
    Scripted unit{{0, ~0ull, 1ull << 63, 0x7ff}};
    EXPECT_EQ(RandomDraw::unit(unit), 0.0);
    EXPECT_EQ(RandomDraw::unit(unit), 1.0 - 0x1.0p-53);
    EXPECT_EQ(RandomDraw::unit(unit), 0.5);
    EXPECT_EQ(RandomDraw::unit(unit), 0.0) << "only the top 53 bits count";

    // 2^64 mod 31 is 16: products whose low half is below 16 would favour some results.
    // 0xad6b…6b5b × 31 = 21 × 2^64 + 5.
    Scripted bounded{{0, 0xad6b5ad6b5ad6b5bull, ~0ull, 1ull << 59, (1ull << 63) + 1}};
    EXPECT_EQ(RandomDraw::below(bounded, 31), 30u);
    EXPECT_EQ(bounded.used, 3u) << "products with a low half of 0 and 5 are drawn again";
    EXPECT_EQ(RandomDraw::below(bounded, 31), 0u);
    // (2^63 + 1) × 31 = 15 × 2^64 + 2^63 + 31, so the high half, 15, is the result, and the low
    // half is far above 16, so it is kept.
    EXPECT_EQ(RandomDraw::below(bounded, 31), 15u);
    Scripted any{{12345}};
    EXPECT_EQ(RandomDraw::below(any, 1), 0u);

    SystemRandom system;
    EXPECT_NE(system(), system()) << "two system draws agree with a chance of 2^-64";
}
