/*
 * Checks SetShapeDrawing::draw, which turns a take's peak overview, an optional played fraction
 * and a size into boxes. Each slice becomes a bar mirrored about the middle: clipped slices are
 * red, played ones lime, the rest grey, and a chalk playhead comes last. The file also checks
 * fractionAt, which maps a click's x to a fraction of the width.
 */
#include "ui/takes/SetShapeDrawing.h"

#include "ui/fixtures/DrawListItems.h"
#include "ui/style/Palette.h"

#include <gtest/gtest.h>

#include <limits>

namespace tolvane {
namespace {

using Box = DrawList::Box;
using test::itemsOf;

// Builds an overview from peaks and clipped slice indices, with its third field set to 0.
TakeOverview peaks(std::vector<float> values, std::vector<std::int64_t> clips = {}) {
    return TakeOverview{std::move(values), std::move(clips), 0};
}

// A null or empty overview draws only the 1-pixel panel-coloured middle line, at 56 / 2 - 0.5 =
// 27.5. No playhead is drawn, although a played fraction of 0.5 is given.
TEST(SetShapeDrawing, WithoutPeaksOnlyTheMiddleLineShows) {
    const TakeOverview empty;
    for (const TakeOverview* overview : {static_cast<const TakeOverview*>(nullptr), &empty}) {
        const auto boxes = itemsOf<Box>(SetShapeDrawing::draw(overview, 0.5, 400, 56));
        ASSERT_EQ(boxes.size(), 1u) << "no playhead, even on the deck";
        EXPECT_EQ(boxes[0].rect, QRectF(0, 27.5, 400, 1));
        EXPECT_EQ(boxes[0].colour, Palette::panel());
    }
}

// Worked numbers for height 56: a peak of 0.5 draws a bar 28 tall from y 14, and a silent slice
// draws a 1-tall bar at 27.5. With 2 slices in 20 pixels, each step is 10 and each bar 9 wide.
// 0.25 gives 14 tall from y 21. A playhead at fraction f is 1 wide and centred on f times the
// width: 0.5 of 8 puts it at 3.5.
TEST(SetShapeDrawing, BarsFromATableOfOverviews) {
    const double nan = std::numeric_limits<float>::quiet_NaN();
    const struct {
        const char* name;
        TakeOverview overview;
        std::optional<double> played;
        double width;
        std::vector<Box> bars; ///< the playhead last, when there is one
    } cases[] = {
        {"mirrored about the middle, silent slices 1 tall",
         peaks({0.5f, 0.0f}),
         std::nullopt,
         4,
         {{QRectF(0, 14, 1, 28), 0, Palette::grey()}, {QRectF(2, 27.5, 1, 1), 0, Palette::grey()}}},
        {"peaks above 1, negative and NaN stay inside the shape",
         peaks({1.7f, -0.4f, static_cast<float>(nan)}),
         std::nullopt,
         6,
         {{QRectF(0, 0, 1, 56), 0, Palette::grey()},
          {QRectF(2, 27.5, 1, 1), 0, Palette::grey()},
          {QRectF(4, 27.5, 1, 1), 0, Palette::grey()}}},
        {"clipped slices are full red bars in the played part too",
         peaks({0.25f, 0.25f}, {0}),
         1.0,
         20,
         {{QRectF(0, 0, 9, 56), 0, Palette::red()},
          {QRectF(10, 21, 9, 14), 0, Palette::lime()},
          {QRectF(19.5, 0, 1, 56), 0, Palette::chalk()}}},
        {"played part lime up to the playhead",
         peaks({0.5f, 0.5f, 0.5f, 0.5f}),
         0.5,
         8,
         {{QRectF(0, 14, 1, 28), 0, Palette::lime()},
          {QRectF(2, 14, 1, 28), 0, Palette::lime()},
          {QRectF(4, 14, 1, 28), 0, Palette::grey()},
          {QRectF(6, 14, 1, 28), 0, Palette::grey()},
          {QRectF(3.5, 0, 1, 56), 0, Palette::chalk()}}},
        {"at 0 nothing is played and the playhead hangs half outside",
         peaks({0.5f}),
         0.0,
         2,
         {{QRectF(0, 14, 1, 28), 0, Palette::grey()}, {QRectF(-0.5, 0, 1, 56), 0, Palette::chalk()}}},
        {"a played fraction past the end is held at the end",
         peaks({0.5f}),
         7.5,
         2,
         {{QRectF(0, 14, 1, 28), 0, Palette::lime()}, {QRectF(1.5, 0, 1, 56), 0, Palette::chalk()}}},
        {"narrower than a pixel a slice: 1 wide bars overlap",
         peaks({0.5f, 0.5f, 0.5f, 0.5f}),
         std::nullopt,
         2,
         {{QRectF(0, 14, 1, 28), 0, Palette::grey()},
          {QRectF(0.5, 14, 1, 28), 0, Palette::grey()},
          {QRectF(1, 14, 1, 28), 0, Palette::grey()},
          {QRectF(1.5, 14, 1, 28), 0, Palette::grey()}}},
    };
    // Boxes are compared in order, so each case's bars are in slice order with the playhead last.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto boxes = itemsOf<Box>(SetShapeDrawing::draw(&c.overview, c.played, c.width, 56));
        ASSERT_EQ(boxes.size(), c.bars.size());
        for (std::size_t i = 0; i < boxes.size(); ++i) {
            EXPECT_EQ(boxes[i].rect, c.bars[i].rect) << i;
            EXPECT_EQ(boxes[i].colour, c.bars[i].colour) << i;
        }
    }
}

// 600 slices over 1200 pixels step 2 apart with 1-wide bars. Over 300 pixels they step 0.5, so the
// last bar, index 599, starts at 299.5.
TEST(SetShapeDrawing, SixHundredSlicesAcrossCommonWidths) {
    TakeOverview overview;
    overview.peaks.assign(600, 0.5f);
    const auto wide = itemsOf<Box>(SetShapeDrawing::draw(&overview, std::nullopt, 1200, 56));
    ASSERT_EQ(wide.size(), 600u);
    EXPECT_EQ(wide[1].rect, QRectF(2, 14, 1, 28)) << "step 2: 1 wide with a 1 gap";
    const auto narrow = itemsOf<Box>(SetShapeDrawing::draw(&overview, std::nullopt, 300, 56));
    EXPECT_EQ(narrow[599].rect, QRectF(299.5, 14, 1, 28));
}

// A zero height, or a width of zero or below, draws nothing at all, not even the middle line.
TEST(SetShapeDrawing, AShapeWithoutRoomDrawsNothing) {
    const auto overview = peaks({0.5f, 1.0f}, {1});
    EXPECT_TRUE(SetShapeDrawing::draw(&overview, 0.5, 0, 56).items.empty());
    EXPECT_TRUE(SetShapeDrawing::draw(&overview, 0.5, 400, 0).items.empty());
    EXPECT_TRUE(SetShapeDrawing::draw(nullptr, std::nullopt, -3, 56).items.empty());
}

// fractionAt is expected to give x divided by width, held within 0 to 1: 100 of 400 gives 0.25,
// and -12 or 460 give 0 and 1. A zero or negative width always gives 0.
TEST(SetShapeDrawing, ClicksMapToFractionsOfTheWidth) {
    const struct {
        double x;
        double width;
        double fraction;
    } cases[] = {
        {0, 400, 0}, {400, 400, 1}, {100, 400, 0.25}, {-12, 400, 0}, {460, 400, 1}, {10, 0, 0}, {10, -5, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SetShapeDrawing::fractionAt(c.x, c.width), c.fraction) << c.x << " of " << c.width;
}

} // namespace
} // namespace tolvane
