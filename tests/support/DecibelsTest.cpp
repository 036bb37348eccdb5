/*
 * Pins three decibel conversions and their text form. decibels() takes 20·log10 of a linear
 * amplitude, powerDecibels() 10·log10 of a power and peakDecibels() 20·log10 of a peak. Zero,
 * negative and NaN inputs give -120.
 */
#include "support/Decibels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace tolvane;

TEST(Decibels, LinearLevelsAtTheirEdges) {
    EXPECT_EQ(decibels(0), -120);
    EXPECT_EQ(decibels(-0.5f), -120);
    EXPECT_EQ(decibels(std::nanf("")), -120);
    EXPECT_EQ(decibels(1), 0);
    EXPECT_NEAR(decibels(0.5f), -6.0206f, 1e-4);
    EXPECT_TRUE(std::isinf(decibels(std::numeric_limits<float>::infinity())));
}

TEST(Decibels, AnalysisLevelsHaveAFloorAtMinus120) {
    EXPECT_EQ(powerDecibels(1), 0);
    EXPECT_EQ(powerDecibels(1e-12), -120);
    EXPECT_EQ(powerDecibels(1e-30), -120);
    EXPECT_EQ(powerDecibels(0), -120);
    EXPECT_EQ(powerDecibels(std::nan("")), -120);
    EXPECT_FLOAT_EQ(powerDecibels(1e-11), -110);
    EXPECT_EQ(peakDecibels(1), 0);
    EXPECT_EQ(peakDecibels(1e-30f), -120);
    // Here 20·log10(1e-7) is -140, which the floor raises to -120.
    EXPECT_EQ(peakDecibels(1e-7f), -120);
    EXPECT_EQ(peakDecibels(std::nanf("")), -120);
    EXPECT_FLOAT_EQ(peakDecibels(0.001f), -60);
}

TEST(Decibels, TextHasOneDecimalRoundedAwayFromZero) {
    const struct {
        float db;
        const char* text;
    } cases[] = {{-6.04f, "-6.0"},  {-0.04f, "0.0"},  {0.0f, "0.0"},  {3.25f, "3.3"},     {-3.25f, "-3.3"},
                 {-12.0f, "-12.0"}, {-0.05f, "-0.1"}, {2.25f, "2.3"}, {-120.0f, "-120.0"}};
    for (const auto& c : cases)
        EXPECT_EQ(Decibels::text(c.db), c.text) << c.db;
}
