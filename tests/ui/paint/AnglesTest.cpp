/*
 * Checks the angle helpers. point places a point on a circle, with degrees measured from the
 * positive x axis and growing clockwise on screen because y grows downwards. addArc appends an arc
 * from a start angle to an end angle, running counter-clockwise when the end is below the start.
 * conicGradient builds a gradient whose stop locations run clockwise from a start angle. The arc
 * and gradient checks measure against point, so all three must share one convention.
 */
#include "ui/paint/Angles.h"

#include "ui/fixtures/Offscreen.h"

#include <QPainter>

#include <gtest/gtest.h>

#include <numbers>

namespace tolvane {
namespace {

/** Qt draws arcs as Bézier curves, which stay within a few thousandths of the circle. */
void expectNear(QPointF actual, QPointF expected, const char* what, double tolerance = 1e-6) {
    EXPECT_NEAR(actual.x(), expected.x(), tolerance) << what;
    EXPECT_NEAR(actual.y(), expected.y(), tolerance) << what;
}

TEST(Angles, AnglesGrowClockwiseOnTheScreen) {
    const QPointF centre(50, 40);
    expectNear(Angles::point(centre, 10, 0), {60, 40}, "0: right");
    expectNear(Angles::point(centre, 10, 90), {50, 50}, "90: below");
    expectNear(Angles::point(centre, 10, 180), {40, 40}, "180: left");
    expectNear(Angles::point(centre, 10, 270), {50, 30}, "270: above");
    expectNear(Angles::point(centre, 10, -90), {50, 30}, "-90: above");
}

TEST(Angles, ArcsRunFromTheirStartToTheirEndEitherWay) {
    const QPointF centre(0, 0);
    // turns is the arc's share of a full circle, giving the length 2π × 10 × turns. The signed end
    // minus start sets the sweep, so -30 to 330 is one whole turn rather than none.
    const struct {
        double start;
        double end;
        double middle;
        double turns;
    } cases[] = {
        {0, 90, 45, 0.25}, // clockwise: through the lower right
        {90, 0, 45, 0.25}, // counter-clockwise back over the same quarter
        {212.67, 232.08, 222.375, (232.08 - 212.67) / 360},
        {84, -84, 0, 168.0 / 360}, // counter-clockwise across the right
        {-30, 330, 150, 1},        // a whole turn
    };
    for (const auto& c : cases) {
        QPainterPath path;
        Angles::addArc(path, centre, 10, c.start, c.end);
        expectNear(path.pointAtPercent(0), Angles::point(centre, 10, c.start), "start", 0.005);
        expectNear(path.pointAtPercent(1), Angles::point(centre, 10, c.end), "end", 0.005);
        const QPointF middle = path.pointAtPercent(0.5);
        EXPECT_NEAR(middle.x(), Angles::point(centre, 10, c.middle).x(), 0.1) << c.start << "→" << c.end;
        EXPECT_NEAR(middle.y(), Angles::point(centre, 10, c.middle).y(), 0.1) << c.start << "→" << c.end;
        const double length = 2 * std::numbers::pi * 10 * c.turns;
        EXPECT_NEAR(path.length(), length, length * 0.005) << c.start << "→" << c.end;
    }
}

TEST(Angles, ArcAfterAPointIsJoinedByALine) {
    QPainterPath path(QPointF(0, 0));
    Angles::addArc(path, QPointF(0, 0), 10, 0, 90);
    // The path starts at the centre, so a line of 10 reaches the arc's first point at (10, 0)
    // before the quarter arc of about 15.7.
    EXPECT_NEAR(path.length(), 10 + 2 * std::numbers::pi * 10 / 4, 0.05);
}

TEST(Angles, ConicGradientLocationsGrowClockwiseFromTheStart) {
    // Red for the first quarter turn after the start at 90 degrees (straight down), blue after it.
    const QPointF centre(50, 50);
    const auto gradient =
        Angles::conicGradient(centre, 90, {{0, Qt::red}, {0.25, Qt::red}, {0.2501, Qt::blue}, {1, Qt::blue}});
    const QImage image = test::renderPainting(
        QSize(100, 100), [&](QPainter& painter) { painter.fillRect(QRect(0, 0, 100, 100), gradient); });
    test::saveArtifact(image, "conic-gradient");
    const struct {
        double degrees;
        QColor colour;
    } probes[] = {{100, Qt::red},  {135, Qt::red}, {170, Qt::red}, {190, Qt::blue},
                  {270, Qt::blue}, {45, Qt::blue}, {80, Qt::blue}};
    // At radius 35, 100, 135 and 170 degrees lie within the quarter turn from 90 to 180, so they
    // read red. 190, 270, 45 and 80 lie 100 to 350 degrees past the start, so they read blue,
    // which shows the gradient wraps past 360.
    for (const auto& probe : probes) {
        const QPoint at = Angles::point(centre, 35, probe.degrees).toPoint();
        EXPECT_TRUE(test::sameColour(test::pixelAt(image, at.x(), at.y()), probe.colour, 12))
            << probe.degrees;
    }
}

} // namespace
} // namespace tolvane
