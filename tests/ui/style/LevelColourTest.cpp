/*
 * Checks which palette colour levelColour gives for a dB value, especially at each boundary
 * between colours.
 */
#include "ui/style/LevelColour.h"

#include "ui/style/Palette.h"

#include <gtest/gtest.h>

#include <cmath>

namespace tolvane {
namespace {

TEST(LevelColour, EachBoundaryBelongsToTheHotterColour) {
    const struct {
        double db;
        const QColor& colour;
    } cases[] = {
        {6, Palette::red()},       {0, Palette::red()},        {-0.5, Palette::red()},
        {-0.51, Palette::amber()}, {-3, Palette::amber()},     {-3.01, Palette::lime()},
        {-10, Palette::lime()},    {-10.01, Palette::green()}, {-59.9, Palette::green()},
        {-60, Palette::grey()},    {-120, Palette::grey()},    {std::nan(""), Palette::grey()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(levelColour(c.db), c.colour) << c.db;
}

} // namespace
} // namespace tolvane
