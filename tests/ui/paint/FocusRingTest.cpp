/*
 * Checks the focus ring in two ways. First it is painted straight onto a plate-coloured image, and
 * single pixels are sampled at the line, inside the control, in the glow and past the reach. Then
 * it is taken as a draw list, whose stroke is measured for a round control and then rendered.
 * Colour comparisons allow a small tolerance.
 */
#include "ui/paint/FocusRing.h"

#include "ui/fixtures/Offscreen.h"
#include "ui/style/Palette.h"

#include <QPainter>

#include <gtest/gtest.h>

namespace tolvane {
namespace {

using test::pixelAt;
using test::sameColour;

TEST(FocusRing, ALimeLineGlowsJustOutsideTheControlAndLeavesItAlone) {
    const QRectF key(30, 30, 40, 24);
    const QImage image = test::renderPainting(QSize(100, 84), [&](QPainter& painter) {
        painter.fillRect(QRect(0, 0, 100, 84), Palette::plate());
        FocusRing::paint(painter, key, 4);
    });
    test::saveArtifact(image, "focus-ring");
    const int middle = static_cast<int>(key.center().y());
    // The line is sampled gap pixels left of the control's left edge. With a left edge of 30, the
    // column is 30 - gap, truncated to an int.
    const int line = static_cast<int>(key.left() - FocusRing::gap);
    EXPECT_TRUE(sameColour(pixelAt(image, line, middle), Palette::lime(), 60)) << "the line";
    // This samples above the top edge at the centre column, row 27 (30 - 2.5 truncated), to show
    // that the ring goes round and not only down the sides.
    EXPECT_TRUE(
        sameColour(pixelAt(image, static_cast<int>(key.center().x()), static_cast<int>(key.top() - 2.5)),
                   Palette::lime(), 60))
        << "all the way round";
    EXPECT_TRUE(sameColour(pixelAt(image, static_cast<int>(key.left()) + 3, middle), Palette::plate(), 2))
        << "the control itself stays as it is";
    // Two pixels further out than the line, the green channel must beat the plate's by more than
    // 8.
    const QColor glow = pixelAt(image, line - 2, middle);
    EXPECT_GT(glow.green(), Palette::plate().green() + 8) << "a glow outside the line";
    // One pixel past reach from the left edge, the plate must show within 3. So reach bounds
    // everything the ring paints.
    EXPECT_TRUE(sameColour(pixelAt(image, static_cast<int>(key.left() - FocusRing::reach) - 1, middle),
                           Palette::plate(), 3))
        << "nothing beyond its reach";
}

TEST(FocusRing, FollowsARoundControl) {
    const QRectF dot(20, 20, 20, 20);
    // draw returns a DrawList rather than painting, so the stroke can be inspected before it is
    // rendered.
    const auto list = FocusRing::draw(dot, 10);
    // Takes the bounding box of the first Stroke item, or an empty rect if there is none, which
    // then fails the width check.
    const auto bounds = [&] {
        for (const auto& item : list.items)
            if (const auto* stroke = std::get_if<DrawList::Stroke>(&item))
                return stroke->path.boundingRect();
        return QRectF();
    }();
    // A 20-wide dot with radius 10 gives a ring 20 + 2 * gap wide, since the gap is added on both
    // sides.
    EXPECT_NEAR(bounds.width(), dot.width() + 2 * FocusRing::gap, 0.01);
    const QImage image = test::renderPainting(QSize(60, 60), [&](QPainter& painter) { list.paint(painter); });
    // (18,18) lies just outside the dot's corner. A square ring would cover it; a round one leaves
    // it mostly clear.
    EXPECT_LT(pixelAt(image, 18, 18).alphaF(), 0.35) << "no square corner";
    EXPECT_GT(pixelAt(image, 30, static_cast<int>(20 - FocusRing::gap)).alphaF(), 0.5);
}

} // namespace
} // namespace tolvane
