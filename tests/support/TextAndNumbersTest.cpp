#include "support/Iso8601.h"
#include "support/NumberFormat.h"
#include "support/Rounding.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace tolvane;

TEST(Iso8601, FormatsUtcWholeSeconds) {
    const auto t = SystemTime(std::chrono::seconds(1797268427)) + std::chrono::milliseconds(999);
    EXPECT_EQ(Iso8601::format(t), "2026-12-14T17:13:47Z");
    EXPECT_EQ(Iso8601::format(SystemTime{}), "1970-01-01T00:00:00Z");
}

TEST(Iso8601, ParsesUtcAndOffsetsOnly) {
    const auto utc = Iso8601::parse("2026-12-14T17:13:47Z");
    ASSERT_TRUE(utc);
    EXPECT_EQ(Iso8601::format(*utc), "2026-12-14T17:13:47Z");
    EXPECT_EQ(Iso8601::parse("2026-12-14T18:13:47+01:00"), utc);
    EXPECT_EQ(Iso8601::parse("2026-12-14T12:43:47-04:30"), utc);
    EXPECT_TRUE(Iso8601::parse("2024-02-29T00:00:00Z"));

    for (const char* bad : {"", "2026-12-14T17:13:47", "2026-12-14T17:13:47.123Z", "2026-12-14 17:13:47Z",
                            "2026-13-01T00:00:00Z", "2025-02-29T00:00:00Z", "2026-12-14T24:00:00Z",
                            "2026-12-14T17:13:47+0100", "2026-12-14T17:13:47Zjunk", "２026-12-14T17:13:47Z"})
        EXPECT_FALSE(Iso8601::parse(bad)) << bad;
}

TEST(NumberFormat, GroupsDigitsAsEnUs) {
    const struct {
        std::int64_t value;
        const char* text;
    } cases[] = {{0, "0"},
                 {999, "999"},
                 {1000, "1,000"},
                 {44100, "44,100"},
                 {-1234567, "-1,234,567"},
                 {std::numeric_limits<std::int64_t>::min(), "-9,223,372,036,854,775,808"}};
    for (const auto& c : cases)
        EXPECT_EQ(NumberFormat::grouped(c.value), c.text);
}

TEST(NumberFormat, ShortestFormReadsBackAsTheSameValue) {
    const struct {
        double value;
        const char* text;
    } doubles[] = {{1954.0, "1954.0"},    {760.3, "760.3"},
                   {0.1, "0.1"},          {0.0, "0.0"},
                   {-0.0, "-0.0"},        {-6.25, "-6.25"},
                   {1e16, "1e+16"},       {1.0 / 3, "0.3333333333333333"},
                   {std::nan(""), "nan"}, {-std::numeric_limits<double>::infinity(), "-inf"}};
    for (const auto& c : doubles) {
        EXPECT_EQ(NumberFormat::shortest(c.value), c.text);
        if (std::isfinite(c.value)) {
            EXPECT_EQ(std::stod(c.text), c.value) << c.text;
        }
    }
    EXPECT_EQ(NumberFormat::shortest(-6.4f), "-6.4");
    EXPECT_EQ(NumberFormat::shortest(-60.0f), "-60.0");
    EXPECT_EQ(NumberFormat::shortest(std::numeric_limits<float>::infinity()), "inf");
}

TEST(Rounding, HalvesGoAwayFromZero) {
    const struct {
        double value;
        std::int64_t count;
    } cases[] = {{0.5, 1}, {1.5, 2}, {2.5, 3}, {-0.5, -1}, {-2.5, -3}, {2.4999, 2}, {0.0, 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(Rounding::toCount(c.value), c.count) << c.value;
        EXPECT_EQ(Rounding::halfAwayFromZero(c.value), static_cast<double>(c.count)) << c.value;
    }
    EXPECT_EQ(Rounding::toCount(std::nan("")), 0);
    EXPECT_EQ(Rounding::toCount(1e300), std::numeric_limits<std::int64_t>::max());
    EXPECT_EQ(Rounding::toCount(-1e300), std::numeric_limits<std::int64_t>::min());
}
