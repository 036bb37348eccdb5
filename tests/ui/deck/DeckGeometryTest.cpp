/*
 * Tests the deck's geometry: the largest box of the deck's 448:400 aspect, centred in the offered
 * space, and radii taken as fractions of its size. It also checks the arm's angle and stylus point
 * as the arm moves from 0 to 1.
 */
#include "ui/deck/DeckGeometry.h"


#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace tolvane {
namespace {

// The angles are checked in degrees because the expected values are written in degrees.
double degrees(double radians) {
    return radians * 180 / std::numbers::pi;
}

// At 560x400 the height limits the box, so it is 448 wide at (560 - 448) / 2 = 56. At 448x500 the
// width limits it, so its top is 50. A zero width collapses it to an empty box at mid-height, 150.
TEST(DeckGeometry, TheDeckIsTheLargestBoxOfItsAspectCentredInTheSpace) {
    const struct {
        QSizeF offered;
        QRectF box;
    } cases[] = {
        {{560, 400}, {56, 0, 448, 400}},
        {{448, 500}, {0, 50, 448, 400}},
        {{0, 300}, {0, 150, 0, 0}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(deckBox(c.offered), c.box) << c.offered.width() << "x" << c.offered.height();
        EXPECT_DOUBLE_EQ(DeckGeometry::of(c.offered).size, c.box.height());
    }
    const DeckGeometry g = DeckGeometry::of(448, 400);
    EXPECT_NEAR(g.platterRadius, 0.392 * 400, 1e-9);
    EXPECT_NEAR(g.recordRadius, 0.347 * 400, 1e-9);
    EXPECT_NEAR(g.labelRadius, 0.233 * 400, 1e-9);
    EXPECT_NEAR(g.pivotX, 406, 1e-9);
}

TEST(DeckGeometry, TheArmHangsStraightUpAndRestsJustInsideTheRecordDown) {
    const DeckGeometry g = DeckGeometry::of(448, 400);
    EXPECT_EQ(g.armAngle(0), std::numbers::pi / 2);
    EXPECT_NEAR(degrees(g.armAngle(1)), 115.1, 0.05);
    // The angle is linear in the arm's position, so at 0.5 it lies halfway between 90 and 115.1,
    // about 102.6.
    EXPECT_NEAR(degrees(g.armAngle(0.5)), (90 + degrees(g.armAngle(1))) / 2, 1e-9);
    EXPECT_NEAR(degrees(g.armAngle(0.5)), 102.6, 0.05);
    const QPointF stylus = g.stylus(1);
    EXPECT_NEAR(std::hypot(stylus.x() - g.centerX, stylus.y() - g.centerY), 0.317 * 400, 1e-9);
    // Just below the height of the centre, on the right.
    EXPECT_NEAR(degrees(std::atan2(stylus.y() - g.centerY, stylus.x() - g.centerX)), 5.5, 0.1);
}

} // namespace
} // namespace tolvane
