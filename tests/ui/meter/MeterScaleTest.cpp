#include "ui/meter/MeterScale.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace tolvane {
namespace {

TEST(MeterScale, SquareRootScaleFromMinusSixtyToZero) {
    const struct {
        double p;
        double db;
    } points[] = {{0, -60}, {1, 0}, {0.25, -30}, {25.0 / 36, -10}, {0.81, -6}};
    for (const auto& point : points) {
        EXPECT_NEAR(MeterScale::decibels(point.p), point.db, 1e-9) << point.p;
        EXPECT_NEAR(MeterScale::fraction(point.db), point.p, 1e-9) << point.db;
    }
    EXPECT_EQ(MeterScale::decibels(-0.5), -60);
    EXPECT_EQ(MeterScale::decibels(2), 0);
}

TEST(MeterScale, HoldIndexPicksTheSegmentOfTheHeldPeak) {
    const struct {
        float hold;
        int segments;
        std::optional<int> index;
    } cases[] = {
        {-60, 56, std::nullopt},
        {-80, 56, std::nullopt},
        {std::numeric_limits<float>::quiet_NaN(), 56, std::nullopt},
        {-59.99f, 56, 0}, // just above the floor: the first segment
        {0, 56, 55},      // exactly 0 dB: the last, not one past it
        {4.5f, 56, 55},   // above 0 dB counts as 0 dB
        {-6, 48, 38},     // 48 × 0.81 = 38.88
        {-12, 10, 6},     // 10 × 0.64
        {-30, 4, 0},      // 4 × 0.25 = 1 lies on a boundary and stays below it
    };
    for (const auto& c : cases)
        EXPECT_EQ(MeterScale::holdIndex(c.hold, c.segments), c.index) << c.hold << " of " << c.segments;
}

} // namespace
} // namespace tolvane
