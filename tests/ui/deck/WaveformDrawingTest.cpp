/*
 * Checks WaveformDrawing, which turns a history of dB levels plus a width and height into a
 * DrawList. The list holds four dashed guide strokes followed by one bar per value. A rounded
 * background comes from a separate call.
 */
#include "ui/deck/WaveformDrawing.h"

#include "ui/fixtures/DrawListItems.h"
#include "ui/style/Palette.h"

#include <gtest/gtest.h>

namespace tolvane {
namespace {

using test::itemsOf;

TEST(WaveformDrawing, EmptyHistoryDrawsOnlyTheDashedGuides) {
    // In a 30-high area the centre is 15 and the reach is 12, 3 short of each edge. A level maps
    // to the square of its height above -60 over 60, so -10 dB gives (50/60)² × 12 ≈ 8.33.
    const auto list = WaveformDrawing::canvas({}, 300, 30);
    ASSERT_EQ(list.items.size(), 4u);
    const auto guides = itemsOf<DrawList::Stroke>(list);
    ASSERT_EQ(guides.size(), 4u);
    // -10 dB first, then -6 dB, each above and then below the centre line at 15.
    const double offsets[] = {-12 * (50.0 / 60) * (50.0 / 60), 12 * (50.0 / 60) * (50.0 / 60),
                              -12 * 0.9 * 0.9, 12 * 0.9 * 0.9};
    EXPECT_NEAR(offsets[1], 8.33, 0.01);
    EXPECT_NEAR(offsets[3], 9.72, 0.01);
    for (std::size_t i = 0; i < 4; ++i) {
        const QPainterPath& line = guides[i].path;
        ASSERT_EQ(line.elementCount(), 2);
        EXPECT_EQ(line.elementAt(0).x, 0);
        EXPECT_EQ(line.elementAt(1).x, 300);
        EXPECT_NEAR(line.elementAt(0).y, 15 + offsets[i], 1e-9) << i;
        EXPECT_NEAR(line.elementAt(1).y, 15 + offsets[i], 1e-9) << i;
        EXPECT_EQ(guides[i].colour, Palette::lime());
        EXPECT_DOUBLE_EQ(guides[i].opacity, 0.22);
        // Guides are 1 px, round-capped lines dashed 2 on and 5 off.
        EXPECT_EQ(guides[i].style, (StrokeStyle{1, Qt::RoundCap, Qt::MiterJoin, 10, {2, 5}, 0}));
    }
}

TEST(WaveformDrawing, BarsAreColouredAndSizedByLevel) {
    const struct {
        float db;
        const QColor& colour;
        double top; ///< in a drawing area 30 high
        double height;
    } cases[] = {
        {-60, Palette::grey(), 14.25, 1.5}, // silence still shows a sliver
        {-120, Palette::grey(), 14.25, 1.5},
        {-59.9f, Palette::green(), 14.25, 1.5}, // far below the least height
        {-10.01f, Palette::green(), 15 - 12 * (49.99 / 60) * (49.99 / 60), 24 * (49.99 / 60) * (49.99 / 60)},
        {-10, Palette::lime(), 15 - 12 * (50.0 / 60) * (50.0 / 60), 24 * (50.0 / 60) * (50.0 / 60)},
        {-3, Palette::amber(), 15 - 12 * 0.95 * 0.95, 24 * 0.95 * 0.95},
        {-0.5f, Palette::red(), 15 - 12 * (59.5 / 60) * (59.5 / 60), 24 * (59.5 / 60) * (59.5 / 60)},
        {0, Palette::red(), 3, 24}, // from 3 below the top to 3 above the bottom
        {6, Palette::red(), 3, 24}, // above 0 dB drawn as 0 dB
    };
    // Bars are centred on 15 and 24 × that square high, but never under 1.5, which then runs from
    // 14.25. Levels at or below -60 are grey and levels just above are green. The colour is lime
    // at -10, amber at -3 and red at -0.5, and levels above 0 draw as 0.
    for (const auto& c : cases) {
        const auto bars = itemsOf<DrawList::Box>(WaveformDrawing::canvas({c.db}, 100, 30));
        ASSERT_EQ(bars.size(), 1u);
        EXPECT_EQ(bars[0].colour, c.colour) << c.db;
        EXPECT_NEAR(bars[0].rect.top(), c.top, 1e-4) << c.db;
        EXPECT_NEAR(bars[0].rect.height(), c.height, 1e-4) << c.db;
        EXPECT_EQ(bars[0].radius, 0);
    }
}

TEST(WaveformDrawing, BarsStepAcrossTheWidthOldestFaintest) {
    const struct {
        std::size_t values;
        double width;
        double step;
        double barWidth;
    } cases[] = {
        {600, 300, 0.5, 1}, // overlapping, never narrower than 1
        {600, 600, 1, 1},
        {100, 300, 3, 2.6},
    };
    // Bars step by width over count: 600 over 300 steps 0.5 yet stays 1 wide, while 100 over 300
    // steps 3 at 2.6 wide. Opacity starts at 0.2 for the first bar and grows by 0.8 × i / count.
    for (const auto& c : cases) {
        const auto list = WaveformDrawing::canvas(std::vector<float>(c.values, -20), c.width, 30);
        ASSERT_EQ(list.items.size(), 4 + c.values);
        for (std::size_t i = 0; i < 4; ++i)
            EXPECT_TRUE(std::holds_alternative<DrawList::Stroke>(list.items[i])) << "guides come first";
        const auto bars = itemsOf<DrawList::Box>(list);
        for (std::size_t i : {std::size_t(0), std::size_t(1), c.values - 1}) {
            EXPECT_NEAR(bars[i].rect.left(), c.step * i, 1e-9) << c.values << " " << i;
            EXPECT_NEAR(bars[i].rect.width(), c.barWidth, 1e-9) << c.values << " " << i;
            EXPECT_NEAR(bars[i].opacity, 0.2 + 0.8 * i / c.values, 1e-9) << c.values << " " << i;
        }
    }
}

TEST(WaveformDrawing, BackgroundIsTheInkRoundedRectangleOfTheView) {
    // The background fills the whole size in opaque ink with a corner radius of 10.
    const auto background = itemsOf<DrawList::Box>(WaveformDrawing::background(QSizeF(328, 50)));
    ASSERT_EQ(background.size(), 1u);
    EXPECT_EQ(background[0].rect, QRectF(0, 0, 328, 50));
    EXPECT_EQ(background[0].radius, 10);
    EXPECT_EQ(background[0].colour, Palette::ink());
    EXPECT_EQ(background[0].opacity, 1);
}

} // namespace
} // namespace tolvane
