/*
 * Checks BlockLevels, built from per-block power and peak, on small takes whose expected values
 * can be worked by hand. counting makes 10 ms blocks with powers 1, 2, 3, …, so every mean is a
 * mean of consecutive integers. The cases cover empty takes, windows cut at the ends, clamped
 * indexes and spans, dB floors and non-finite input.
 */
#include "takes/BlockLevels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numeric>

using namespace tolvane;

namespace {

/** Blocks of 10 ms whose powers are 1, 2, 3, … and whose peaks are all `peak`. */
BlockLevels counting(std::int64_t n, float peak = 0.5f) {
    std::vector<double> power(static_cast<std::size_t>(n));
    std::iota(power.begin(), power.end(), 1.0);
    return BlockLevels::build(power, std::vector<float>(power.size(), peak), 0.01,
                              static_cast<double>(n) * 0.01);
}

} // namespace

TEST(BlockLevels, EmptyTake) {
    const auto levels = BlockLevels::build({}, {}, 0.01, 0);
    // An empty take still has one prefix sum, 0, and every query gives nothing or the −120 dB
    // floor.
    EXPECT_EQ(levels.sums(), std::vector<double>{0});
    EXPECT_TRUE(levels.smooth().empty());
    EXPECT_TRUE(levels.steps().empty());
    EXPECT_TRUE(levels.secondLevels().rmsDB.empty());
    EXPECT_TRUE(levels.secondLevels().peakDB.empty());
    EXPECT_TRUE(levels.referenceLevels(3).empty());
    for (const auto& [i, j] : {std::pair{0, 0}, {-5, 5}, {0, 100}})
        EXPECT_FALSE(levels.meanPower(i, j));
    EXPECT_EQ(levels.peakDB(0, 10), -120);
    EXPECT_FALSE(levels.spanLevel(0, 10));
}

TEST(BlockLevels, SmoothingAndStepsAreCutAtTheEnds) {
    const auto levels = counting(25);
    // Smoothing averages 20 blocks either side, and the window is cut at whichever end it reaches.
    EXPECT_DOUBLE_EQ(levels.smooth()[0], 11.0);  // blocks 0–20: powers 1…21
    EXPECT_DOUBLE_EQ(levels.smooth()[12], 13.0); // blocks 0–24: powers 1…25
    EXPECT_DOUBLE_EQ(levels.smooth()[24], 15.0); // blocks 4–24: powers 5…25
    // Steps group 10 blocks, so 25 blocks make 3, the last holding only 5; step 0 averages 1…10.
    ASSERT_EQ(levels.steps().size(), 3u);
    EXPECT_DOUBLE_EQ(levels.steps()[0], 5.5);
    EXPECT_DOUBLE_EQ(levels.steps()[2], 23.0); // blocks 20–24
    // sums holds n + 1 prefix sums starting from 0, so the last is 1 + … + 25.
    EXPECT_EQ(levels.sums().size(), 26u);
    EXPECT_DOUBLE_EQ(levels.sums()[25], 325.0);
}

TEST(BlockLevels, BlockIndexRoundsHalvesUpAndClamps) {
    const auto levels = counting(50);
    // blockIndex rounds seconds / 0.01 with halves up, so 0.005 gives 1. It clamps to 0…n, n being
    // one past the last block.
    const std::pair<double, std::int64_t> cases[] = {{0.004, 0}, {0.005, 1}, {0.0149, 1}, {0.25, 25},
                                                     {-1, 0},    {0.5, 50},  {100, 50}};
    for (const auto& [seconds, index] : cases)
        EXPECT_EQ(levels.blockIndex(seconds), index) << seconds;
}

TEST(BlockLevels, MeanPowerOverClampedSpans) {
    const auto levels = counting(10);
    // meanPower averages blocks i to j − 1 after clamping to 0…n, so (−100, 2) keeps blocks 0 and
    // 1, mean 1.5. An empty or reversed span, or one starting at n, gives nothing.
    EXPECT_DOUBLE_EQ(*levels.meanPower(0, 10), 5.5);
    EXPECT_DOUBLE_EQ(*levels.meanPower(-100, 2), 1.5);
    EXPECT_DOUBLE_EQ(*levels.meanPower(8, 1000), 9.5);
    EXPECT_FALSE(levels.meanPower(5, 5));
    EXPECT_FALSE(levels.meanPower(6, 5));
    EXPECT_FALSE(levels.meanPower(10, 20));
}

TEST(BlockLevels, PeakSpansAtLeastOneBlock) {
    std::vector<float> peak(20, 0.1f);
    peak[7] = 1.0f;
    peak[12] = 0.5f;
    const auto levels = BlockLevels::build(std::vector<double>(20, 0.01), peak, 0.01, 0.2);
    // peakDB is 20·log10 of the largest peak in the span; 0.07 maps to block 7, peak 1.0, which is
    // 0 dB.
    EXPECT_EQ(levels.peakDB(0.07, 0.07), 0); // one block although the times are equal
    EXPECT_FLOAT_EQ(levels.peakDB(0.08, 0.2), 20 * std::log10(0.5f)); // block 7 left out
    EXPECT_EQ(levels.peakDB(0, 1), 0);
    EXPECT_EQ(levels.peakDB(0.2, 0.3), -120); // starts at the end
    // Reversed times still cover one block: 0.13 maps to block 13, peak 0.1.
    EXPECT_FLOAT_EQ(levels.peakDB(0.13, 0.1), 20 * std::log10(0.1f));
}

TEST(BlockLevels, SecondLevelsCoverTheRemainder) {
    std::vector<double> power(150, 0.25);
    std::vector<float> peak(150, 0.5f);
    for (std::size_t k = 100; k < 150; ++k) {
        power[k] = 1.0; // a full-scale square wave
        peak[k] = 1.0f;
    }
    const auto levels = BlockLevels::build(power, peak, 0.01, 1.5).secondLevels();
    // A 1.5 s take gives two seconds, the last half second counting as its own entry.
    ASSERT_EQ(levels.rmsDB.size(), 2u);
    ASSERT_EQ(levels.peakDB.size(), 2u);
    EXPECT_FLOAT_EQ(levels.rmsDB[0], static_cast<float>(10 * std::log10(0.25)));
    EXPECT_EQ(levels.rmsDB[1], 0);
    EXPECT_FLOAT_EQ(levels.peakDB[0], 20 * std::log10(0.5f));
    EXPECT_EQ(levels.peakDB[1], 0);

    const auto silent =
        BlockLevels::build(std::vector<double>(250, 0), std::vector<float>(250, 0), 0.01, 2.5).secondLevels();
    // Zero power and zero peak give the −120 dB floor.
    EXPECT_EQ(silent.rmsDB, std::vector<float>(3, -120));
    EXPECT_EQ(silent.peakDB, std::vector<float>(3, -120));

    // 22.05 kHz: blocks of 221 frames, still 100 blocks per second.
    EXPECT_EQ(BlockLevels::build(power, peak, 221.0 / 22050, 1.5).secondLevels().rmsDB.size(), 2u);
}

TEST(BlockLevels, ReferenceLevelIsTheUpperMedianOfThePrecedingSteps) {
    // Steps of 10 blocks each; step s has power (s * 7) % 31 so the order is shuffled.
    std::vector<double> power;
    for (int s = 0; s < 45; ++s)
        power.insert(power.end(), 10, static_cast<double>((s * 7) % 31));
    const auto levels = BlockLevels::build(power, std::vector<float>(power.size(), 0.5f), 0.01, 4.5);
    const auto reference = levels.referenceLevels(3);
    ASSERT_EQ(reference.size(), 45u);
    // Expected references are the upper median of up to 30 preceding steps, from max(k − 30, 0) to
    // k − 1; the first 10 steps have none.
    for (int k = 0; k < 10; ++k)
        EXPECT_FALSE(reference[k]) << k;
    const auto upperMedian = [&](int lo, int k) {
        std::vector<double> window(levels.steps().begin() + lo, levels.steps().begin() + k);
        std::sort(window.begin(), window.end());
        // For an even window the upper median is the higher middle value, at index size / 2.
        return window[window.size() / 2];
    };
    for (int k = 10; k < 45; ++k) {
        ASSERT_TRUE(reference[k]) << k;
        EXPECT_EQ(*reference[k], upperMedian(std::max(k - 30, 0), k)) << k;
    }
    EXPECT_EQ(*reference[10], 14); // steps 0–9 sorted: 0 1 4 7 11 14 18 21 25 28
}

TEST(BlockLevels, SpanLevel) {
    std::vector<double> power;
    for (const double step : {4.0, 1.0, 9.0})
        power.insert(power.end(), 10, step);
    power.resize(25); // the last step covers blocks 20–24
    const auto levels = BlockLevels::build(power, std::vector<float>(25, 0.5f), 0.01, 0.25);
    const struct {
        std::int64_t i, j;
        std::optional<double> level;
    } cases[] = {
        {5, 7, 4.0},     // a = 0, b = 1
        {0, 30, 4.0},    // steps 4, 1, 9: upper median 4
        {10, 30, 9.0},   // steps 1, 9: position 1
        {-40, 3, 4.0},   // a negative start counts from step 0
        {25, 26, 9.0},   // still the last step
        {30, 40, {}},    // past the last step: the block mean, which is empty
        {-40, -30, 4.0}, // b is raised to a + 1
    };
    for (const auto& c : cases)
        EXPECT_EQ(levels.spanLevel(c.i, c.j), c.level) << c.i << ", " << c.j;
}

TEST(BlockLevels, ABlockWithoutAFinitePowerSpoilsNoOtherSpan) {
    for (const double bad : {std::nan(""), HUGE_VAL}) {
        std::vector<double> power(300, 0.01);
        power[150] = bad;
        const auto levels = BlockLevels::build(power, std::vector<float>(300, 0.2f), 0.01, 3);
        const auto seconds = levels.secondLevels().rmsDB;
        ASSERT_EQ(seconds.size(), 3u);
        EXPECT_FLOAT_EQ(seconds[0], -20) << bad;
        // The middle second spreads its 99 finite blocks over all 100, as though the bad block
        // held no power.
        EXPECT_FLOAT_EQ(seconds[1], static_cast<float>(10 * std::log10(0.01 * 99 / 100))) << bad;
        EXPECT_FLOAT_EQ(seconds[2], -20) << bad;
        // Spans after the bad block, and the smoothed curve, stay finite and unaffected.
        EXPECT_NEAR(*levels.meanPower(151, 300), 0.01, 1e-12) << bad;
        for (const double level : levels.smooth())
            ASSERT_TRUE(std::isfinite(level)) << bad;
    }
}
