/*
 * Checks the faceplate's look in three parts: the grain noise image and the process-wide seed that
 * fixes it, the draw list FaceplateDrawing builds from a size and optional grain, and the rendered
 * Faceplate widget with and without grain.
 */
#include "ui/controls/Faceplate.h"
#include "ui/controls/FaceplateDrawing.h"
#include "ui/controls/FaceplateGrain.h"

#include "ui/fixtures/DrawListItems.h"
#include "ui/fixtures/Offscreen.h"
#include "ui/style/Palette.h"

#include <gtest/gtest.h>

namespace tolvane {
namespace {

using test::pixelAt;
using test::sameColour;

// 192×192 device pixels reporting 96×96 device-independent means a device pixel ratio of 2.
TEST(FaceplateGrain, IsAFixedSquareOfUniformNoiseThatCoversNinetySixPixels) {
    const QImage grain = FaceplateGrain::make(7);
    EXPECT_EQ(grain.size(), QSize(192, 192));
    EXPECT_EQ(grain.format(), QImage::Format_Grayscale8);
    EXPECT_EQ(grain.deviceIndependentSize(), QSizeF(96, 96));
    EXPECT_EQ(grain, FaceplateGrain::make(7)) << "one seed, one picture";
    EXPECT_NE(grain, FaceplateGrain::make(8));
    // Every byte value turns up, and they average near the middle.
    std::vector<int> seen(256);
    double sum = 0;
    for (int y = 0; y < 192; ++y)
        for (int x = 0; x < 192; ++x) {
            const int value = grain.constScanLine(y)[x];
            ++seen[value];
            sum += value;
        }
    // All 256 byte values appear among the 36864 pixels, and their mean lies within 2 of 127.5,
    // the middle of 0 to 255.
    EXPECT_EQ(std::count(seen.begin(), seen.end(), 0), 0);
    EXPECT_NEAR(sum / (192 * 192), 127.5, 2);
}

// Asking again for the seed already fixed succeeds; any other seed is refused, and shared() keeps
// giving seed 7's picture.
TEST(FaceplateGrain, TheFirstSeedFixedHoldsWhateverRanBefore) {
    // The test program fixes 7 before any test draws a faceplate.
    EXPECT_TRUE(FaceplateGrain::fixSeed(7));
    EXPECT_FALSE(FaceplateGrain::fixSeed(8)) << "another seed would change the pictures of the tests before";
    EXPECT_TRUE(FaceplateGrain::fixSeed(7));
    EXPECT_EQ(FaceplateGrain::shared(), FaceplateGrain::make(7));
}

TEST(FaceplateDrawing, GradientCornerToCornerWithTheGrainTiledOverItInScreenMode) {
    const QImage grain = FaceplateGrain::make(7);
    const DrawList list = FaceplateDrawing::draw({200, 100}, &grain);
    const auto fills = test::itemsOf<DrawList::Fill>(list);
    ASSERT_EQ(fills.size(), 1u);
    EXPECT_EQ(fills[0].path.boundingRect(), QRectF(0, 0, 200, 100));
    const auto& gradient = std::get<LinearGradient>(fills[0].paint);
    EXPECT_EQ(gradient.start, QPointF(0, 0));
    EXPECT_EQ(gradient.end, QPointF(200, 100));
    // Three stops with the plate colour at the middle, 0.5.
    ASSERT_EQ(gradient.stops.size(), 3);
    EXPECT_EQ(gradient.stops[1], (QGradientStop{0.5, Palette::plate()}));

    const auto layers = test::itemsOf<DrawList::BeginLayer>(list);
    ASSERT_EQ(layers.size(), 1u);
    // The grain sits in one layer at 4.5% opacity in screen blend, which can only lighten what is
    // below.
    EXPECT_EQ(layers[0].opacity, 0.045);
    EXPECT_EQ(layers[0].blend, BlendMode::screen);
    // 96-pixel tiles, not stretched: three across and two down cover 200 × 100.
    const auto tiles = test::itemsOf<DrawList::Image>(list);
    // ceil(200/96) = 3 across and ceil(100/96) = 2 down make 6 tiles; the last starts at (2·96,
    // 96) = (192, 96).
    ASSERT_EQ(tiles.size(), 6u);
    EXPECT_EQ(tiles[5].transform, QTransform::fromTranslate(192, 96));
    EXPECT_EQ(test::itemsOf<DrawList::BeginClip>(list).size(), 1u) << "the last tiles are cut at the edge";

    // Without a grain image the drawing has no image items at all.
    EXPECT_TRUE(test::itemsOf<DrawList::Image>(FaceplateDrawing::draw({200, 100}, nullptr)).empty());
}

TEST(Faceplate, GrainOnlyLightensTheGradientFaintly) {
    ASSERT_TRUE(FaceplateGrain::fixSeed(7));
    Faceplate plain(false);
    Faceplate grainy(true);
    const QImage smooth = test::renderWidget(plain, QSize(480, 320));
    const QImage grain = test::renderWidget(grainy, QSize(480, 320));
    test::saveArtifact(smooth, "faceplate-plain");
    test::saveArtifact(grain, "faceplate-grain");
    // Grabbing the grainy widget again must match the earlier render pixel for pixel, so the grain
    // does not change between paints.
    EXPECT_EQ(grainy.grab().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied),
              grain.convertToFormat(QImage::Format_ARGB32_Premultiplied))
        << "the same pixels on every paint";

    // Top-left and bottom-right are the gradient's ends, with the plate colour at the centre, all
    // within 2.
    EXPECT_TRUE(sameColour(pixelAt(smooth, 0, 0), QColor::fromRgbF(0.086f, 0.1f, 0.086f), 2));
    EXPECT_TRUE(sameColour(pixelAt(smooth, 240, 160), Palette::plate(), 2));
    EXPECT_TRUE(sameColour(pixelAt(smooth, 479, 319), QColor::fromRgbF(0.016f, 0.02f, 0.016f), 2));
    int lighter = 0;
    // Along the middle row the grain never darkens green and lightens it by at most 12. More than
    // 100 of the 480 pixels must be lighter, so the grain is not invisible.
    for (int x = 0; x < 480; ++x) {
        const QColor under = pixelAt(smooth, x, 160);
        const QColor over = pixelAt(grain, x, 160);
        EXPECT_GE(over.green(), under.green()) << x;
        EXPECT_LE(over.green() - under.green(), 12) << x;
        lighter += over.green() > under.green();
    }
    EXPECT_GT(lighter, 100);
}

} // namespace
} // namespace tolvane
