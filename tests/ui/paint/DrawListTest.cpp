/*
 * Paints DrawLists offscreen and checks the results pixel by pixel. Items sit in items, a vector
 * of variants that paint draws in order, with BeginClip/EndClip and BeginLayer/EndLayer items
 * bracketing what they act on. painted renders a list into an image 200 by 40 unless given a size,
 * and pixels no item reaches stay at alpha 0. The tests cover text and dash geometry, compositing
 * and paints, transforms, clips and layers, and the region helpers changes and within.
 */
#include "ui/paint/DrawList.h"

#include "ui/fixtures/Offscreen.h"

#include <QPainter>

#include <gtest/gtest.h>

namespace tolvane {
namespace {

QImage painted(const DrawList& list, QSize size = {200, 40}) {
    return test::renderPainting(size, [&](QPainter& painter) { list.paint(painter); });
}

TEST(DrawList, TextSitsOnItsAnchorLeadingCentredOrTrailingAndVerticallyCentred) {
    const FontSpec font{FontFace::system, 10};
    // Each anchor x keeps the ink inside the 200-wide image: 16 from the left for leading, the
    // middle for centre, and 16 from the right for trailing.
    const struct {
        TextAnchor anchor;
        double x;
    } cases[] = {{TextAnchor::leading, 16}, {TextAnchor::centre, 100}, {TextAnchor::trailing, 184}};
    for (const auto& c : cases) {
        const QImage image = painted(
            DrawList{{DrawList::Text{QStringLiteral("-40"), font, Qt::white, QPointF(c.x, 20), c.anchor}}});
        const QRect ink = test::inkBounds(image);
        ASSERT_FALSE(ink.isEmpty());
        switch (c.anchor) {
        case TextAnchor::leading:
            EXPECT_NEAR(ink.left(), c.x, 1.5);
            break;
        case TextAnchor::centre:
            // ink.right() is the last inked column, so right + 1 is the ink's outer edge, and the
            // midpoint averages left with that edge.
            EXPECT_NEAR((ink.left() + ink.right() + 1) / 2.0, c.x, 1.5);
            break;
        case TextAnchor::trailing:
            EXPECT_NEAR(ink.right() + 1, c.x, 1.5);
            break;
        }
        // Digits stand on the baseline with the line box centred: their middle is near the anchor.
        EXPECT_NEAR((ink.top() + ink.bottom() + 1) / 2.0, 20, 1.5);
    }
}

TEST(DrawList, DashesAreMeasuredInPixelsWithRoundCapsOnEachDash) {
    // Dashes of 2 with caps of half a pixel each end, gaps of 5: a mark every 7 pixels, 3 wide.
    QPainterPath line(QPointF(0, 10.5));
    // The line runs 68 long at y 10.5, the middle of pixel row 10. Dashes start at 0, 7, … 63,
    // which is ten starts; the next, at 70, falls past the end.
    line.lineTo(68, 10.5);
    const QImage image =
        painted(DrawList{{DrawList::Stroke{line, StrokeStyle{1, Qt::RoundCap, Qt::MiterJoin, 10, {2, 5}, 0},
                                           Qt::white}}},
                {80, 20});
    test::saveArtifact(image, "dashes");
    int marks = 0;
    bool inMark = false;
    // Counting rising edges of alpha above 128 along row 10 gives one per mark, so marks merged by
    // caps or gaps of the wrong size would lower the count.
    for (int x = 0; x < image.width(); ++x) {
        const bool ink = qAlpha(image.pixel(x, 10)) > 128;
        marks += ink && !inMark;
        inMark = ink;
    }
    EXPECT_EQ(marks, 10);
}

TEST(DrawList, ItemsKeepTheirOrderAndOpacity) {
    const DrawList list{{DrawList::Box{QRectF(0, 0, 20, 20), 0, Qt::red},
                         DrawList::Box{QRectF(10, 0, 20, 20), 0, Qt::blue, 0.5},
                         DrawList::Box{QRectF(40, 0, 20, 20), 4, Qt::green, 0.16}}};
    const QImage image = painted(list, {60, 20});
    EXPECT_EQ(test::pixelAt(image, 5, 10), QColor(Qt::red));
    // Half-opaque blue over red keeps about half of each: roughly 128 red and 127 blue.
    EXPECT_TRUE(test::sameColour(test::pixelAt(image, 15, 10), QColor(128, 0, 127), 2)); // blue half over red
    EXPECT_TRUE(test::sameColour(test::pixelAt(image, 25, 10), test::atOpacity(Qt::blue, 0.5), 2));
    EXPECT_TRUE(test::sameColour(test::pixelAt(image, 50, 10), test::atOpacity(Qt::green, 0.16), 8));
    // A box with radius 4 leaves its corner pixel empty, while its 0.16 opacity still shows at
    // (50, 10).
    EXPECT_EQ(qAlpha(image.pixel(40, 0)), 0); // the rounded corner
}

QPainterPath circle(QPointF centre, double radius) {
    QPainterPath path;
    path.addEllipse(centre, radius, radius);
    return path;
}

QPainterPath square(QRectF rect) {
    QPainterPath path;
    path.addRect(rect);
    return path;
}

TEST(DrawList, FillRuleDecidesWhetherACircleInACircleLeavesAHole) {
    // Both circles come from addEllipse in the same direction, so winding fills the inner circle
    // while odd-even leaves it empty.
    QPainterPath rings = circle({20, 20}, 18);
    rings.addPath(circle({20, 20}, 8));
    const struct {
        Qt::FillRule rule;
        int centreAlpha;
    } cases[] = {{Qt::OddEvenFill, 0}, {Qt::WindingFill, 255}};
    for (const auto& c : cases) {
        // The path's own rule is the other one: the item's rule must win.
        QPainterPath path = rings;
        path.setFillRule(c.rule == Qt::OddEvenFill ? Qt::WindingFill : Qt::OddEvenFill);
        const QImage image =
            painted(DrawList{{DrawList::Fill{path, QColor(Qt::white), 1, c.rule}}}, {40, 40});
        EXPECT_EQ(qAlpha(image.pixel(20, 20)), c.centreAlpha) << c.rule;
        // (20, 6) lies 14 from the centre, between the radii 8 and 18, so it is filled under
        // either rule.
        EXPECT_EQ(qAlpha(image.pixel(20, 6)), 255) << "the ring itself";
        EXPECT_EQ(qAlpha(image.pixel(1, 1)), 0) << "outside";
    }
}

TEST(DrawList, GradientsRunFromTheirStartToTheirEnd) {
    const QColor from(255, 0, 0), to(0, 0, 255);
    const QGradientStops stops{{0, from}, {1, to}};
    const QPainterPath all = square(QRectF(0, 0, 100, 100));
    // Linear: the probes sit on the start point, one pixel short of the end at 90, and at 98 past
    // the end, where the last colour must hold. Radial: the centre lies inside the inner circle of
    // radius 20, (50, 89) lies 39 out, just short of 40, and (98, 98) lies beyond it.
    const struct {
        const char* name;
        Paint paint;
        QPoint atStart, atEnd, beyondEnd;
    } cases[] = {
        {"linear", LinearGradient{{10, 50}, {90, 50}, stops}, {10, 50}, {89, 50}, {98, 50}},
        // From the circle of radius 20 out to that of 40: inside the first, the first colour.
        {"radial", RadialGradient{{50, 50}, 20, {50, 50}, 40, stops}, {50, 50}, {50, 89}, {98, 98}},
    };
    for (const auto& c : cases) {
        const QImage image = painted(DrawList{{DrawList::Fill{all, c.paint}}}, {100, 100});
        test::saveArtifact(image, std::string("gradient-") + c.name);
        EXPECT_TRUE(test::sameColour(test::pixelAt(image, c.atStart.x(), c.atStart.y()), from, 6)) << c.name;
        EXPECT_TRUE(test::sameColour(test::pixelAt(image, c.atEnd.x(), c.atEnd.y()), to, 8)) << c.name;
        EXPECT_TRUE(test::sameColour(test::pixelAt(image, c.beyondEnd.x(), c.beyondEnd.y()), to, 2))
            << c.name;
    }
}

TEST(DrawList, ConicGradientsGrowClockwiseOnFillsAndStrokes) {
    // Red at the start (the top), blue a full turn later: a quarter turn clockwise lies at the right.
    const ConicGradient conic{{50, 50}, -90, {{0, QColor(255, 0, 0)}, {1, QColor(0, 0, 255)}}};
    QPainterPath ring = circle({50, 50}, 40);
    // The stroke's own colour is black, so the conic paint must override it or the probes would
    // read no red.
    const DrawList lists[] = {
        {{DrawList::Fill{circle({50, 50}, 45), conic}}},
        {{DrawList::Stroke{ring, StrokeStyle{8}, Qt::black, 1, conic}}},
    };
    for (const DrawList& list : lists) {
        const QImage image = painted(list, {100, 100});
        test::saveArtifact(image, "gradient-conic");
        const QColor right = test::pixelAt(image, 90, 50);  // a quarter turn: 3/4 red
        const QColor left = test::pixelAt(image, 10, 50);   // three quarters: 3/4 blue
        const QColor bottom = test::pixelAt(image, 50, 90); // half a turn
        // A quarter of the way round gives 0.75 × 255 ≈ 191 red and 0.25 × 255 ≈ 64 blue; the
        // tolerance of 8 absorbs antialiasing and rounding.
        EXPECT_NEAR(right.red(), 191, 8);
        EXPECT_NEAR(right.blue(), 64, 8);
        EXPECT_NEAR(left.red(), 64, 8);
        EXPECT_NEAR(left.blue(), 191, 8);
        EXPECT_NEAR(bottom.red(), 128, 8);
    }
}

TEST(DrawList, ImagesAndTextsStandInTheFrameTheirTransformGives) {
    // A 20 × 10 picture, red on its left half, at a device pixel ratio of 2: 10 × 5 pixels wide.
    QImage picture(20, 10, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::blue);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x)
            picture.setPixelColor(x, y, Qt::red);
    picture.setDevicePixelRatio(2);
    // Turned half a turn about its centre and moved to (20, 20).
    QTransform turned;
    // Applied to a point, the last step comes first: the 10 × 5 logical frame is centred on the
    // origin, turned, then centred on (25, 22.5). It then covers 20 to 30 by 20 to 25, and the red
    // left half ends up on the right, from 25 to 30.
    turned.translate(25, 22.5).rotate(180).translate(-5, -2.5);
    const QImage image = painted(DrawList{{DrawList::Image{picture, turned}}}, {40, 40});
    EXPECT_TRUE(test::sameColour(test::pixelAt(image, 21, 22), Qt::blue, 2));
    EXPECT_TRUE(test::sameColour(test::pixelAt(image, 28, 22), Qt::red, 2));
    // Exact ink bounds show that the picture is drawn at its logical size, 10 × 5, not at its 20 ×
    // 10 pixels.
    EXPECT_EQ(test::inkBounds(image), QRect(20, 20, 10, 5));

    // A text turned a quarter turn stands taller than it is wide.
    QTransform quarter;
    // The text is anchored centred at the origin, so the transform alone places it, which is why
    // its ink centres on (20, 20).
    quarter.translate(20, 20).rotate(90);
    const QImage text = painted(DrawList{{DrawList::Text{QStringLiteral("TAKE"),
                                                         FontSpec{FontFace::system, 10},
                                                         Qt::white,
                                                         {},
                                                         TextAnchor::centre,
                                                         quarter}}},
                                {40, 40});
    const QRect ink = test::inkBounds(text);
    EXPECT_GT(ink.height(), ink.width() * 2);
    EXPECT_NEAR(ink.center().x(), 20, 2);
    EXPECT_NEAR(ink.center().y(), 20, 2);
}

TEST(DrawList, ClipsLimitWhatLiesBetweenTheirMarkers) {
    // The white box covers the whole image, but the clip of radius 10 keeps it to the circle. The
    // green strip from y 30 to 40 is cut by the open square clip to x 30 to 40, so x 10 stays
    // empty.
    const DrawList list{{DrawList::BeginClip{circle({20, 20}, 10)},
                         DrawList::Box{QRectF(0, 0, 40, 40), 0, Qt::white}, DrawList::EndClip{},
                         DrawList::EndClip{}, // unmatched: ignored
                         DrawList::Box{QRectF(0, 0, 4, 4), 0, Qt::red},
                         DrawList::BeginClip{square(QRectF(30, 30, 10, 10))}, // left open: closes at the end
                         DrawList::Box{QRectF(0, 30, 40, 10), 0, Qt::green}}};
    const QImage image = painted(list, {40, 40});
    EXPECT_EQ(test::pixelAt(image, 20, 20), QColor(Qt::white));
    EXPECT_EQ(qAlpha(image.pixel(8, 8)), 0) << "the box's corner lies outside the circle";
    EXPECT_EQ(test::pixelAt(image, 1, 1), QColor(Qt::red)) << "after the clip, drawing is free again";
    EXPECT_EQ(qAlpha(image.pixel(10, 35)), 0);
    EXPECT_EQ(test::pixelAt(image, 35, 35), QColor(Qt::green));
}

TEST(DrawList, LayersComposeAsOnePictureAtTheirOpacity) {
    // Two overlapping boxes at half opacity as one layer: the overlap is no darker than the rest.
    const DrawList list{{DrawList::BeginLayer{0.5}, DrawList::Box{QRectF(0, 0, 20, 10), 0, Qt::white},
                         DrawList::Box{QRectF(10, 0, 20, 10), 0, Qt::white}, DrawList::EndLayer{}}};
    const QImage image = painted(list, {30, 10});
    // Painted one box at a time, the overlap would reach white at 0.75; as one layer, every probe,
    // inside or outside the overlap, reads white at 0.5.
    for (int x : {5, 15, 25})
        EXPECT_TRUE(test::sameColour(test::pixelAt(image, x, 5), test::atOpacity(Qt::white, 0.5), 2)) << x;
}

TEST(DrawList, LayersCastASoftShadowBelowThemselves) {
    const DrawList list{{DrawList::BeginLayer{1, BlendMode::normal, Shadow{QColor(0, 0, 0, 255), 8, {6, 6}}},
                         DrawList::Box{QRectF(10, 10, 30, 20), 0, Qt::white}, DrawList::EndLayer{}}};
    const QImage image = painted(list, {60, 60});
    test::saveArtifact(image, "layer-shadow");
    EXPECT_EQ(test::pixelAt(image, 20, 20), QColor(Qt::white)) << "the layer lies over its shadow";
    // A Gaussian of standard deviation 4 about the box moved by (6, 6), which spans 16 to 46 by 16 to 36.
    const int deep = qAlpha(image.pixel(36, 30)); // 6 inside its bottom and 10 inside its right edge
    const int edge = qAlpha(image.pixel(46, 26)); // half a pixel past its right edge: a little under half
    // Taking the blur per axis as the normal distribution of distance over 4: 6 inside the bottom
    // is 1.5 deviations, about 0.933, and 10 inside the right edge about 0.994, which gives about
    // 0.93. Half a pixel outside is -0.125 deviations, about 0.45.
    EXPECT_NEAR(deep, 0.93 * 255, 12);
    EXPECT_NEAR(edge, 0.45 * 255, 10);
    EXPECT_EQ(qAlpha(image.pixel(56, 56)), 0);
    EXPECT_EQ(qAlpha(image.pixel(3, 3)), 0) << "nothing up and to the left";
    // (36, 33) lies below the white box, which ends at y 30, but inside the shadow, so it shows
    // the shadow's black.
    EXPECT_EQ(qRed(image.pixel(36, 33)), 0) << "black";
}

TEST(DrawList, LayersLandOnDevicePixelsExactly) {
    // At two pixels a point a layer is drawn at full resolution, with crisp edges.
    QImage image(80, 80, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(2);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        // With the half-pixel shift the box covers logical 10 to 20, which is device pixels 20 to
        // 40. The probes on either side of each edge, 19 and 20, 39 and 40, leave no room for
        // partial coverage.
        painter.translate(0.5, 0.5);
        DrawList{{DrawList::BeginLayer{}, DrawList::Box{QRectF(9.5, 9.5, 10, 10), 0, Qt::white},
                  DrawList::EndLayer{}}}
            .paint(painter);
    }
    EXPECT_EQ(qAlpha(image.pixel(19, 19)), 0);
    EXPECT_EQ(qAlpha(image.pixel(20, 20)), 255);
    EXPECT_EQ(qAlpha(image.pixel(39, 39)), 255);
    EXPECT_EQ(qAlpha(image.pixel(40, 40)), 0);
}

TEST(DrawList, BlendModesComposeALayerWithWhatLiesBelow) {
    const QColor below(128, 128, 255);
    // Below is (128, 128, 255) and above (255, 64, 0). Multiply gives 128, 128 × 64 / 255 ≈ 32 and
    // 0. Screen gives 255, 128 + 64 - 32 = 160 and 255. Plus adds and clamps to (255, 192, 255).
    // Destination-out with an opaque layer erases the pixel.
    const struct {
        BlendMode mode;
        QColor expected;
    } cases[] = {
        {BlendMode::normal, QColor(255, 64, 0)},         {BlendMode::multiply, QColor(128, 32, 0)},
        {BlendMode::screen, QColor(255, 160, 255)},      {BlendMode::plus, QColor(255, 192, 255)},
        {BlendMode::destinationOut, QColor(0, 0, 0, 0)},
    };
    for (const auto& c : cases) {
        const DrawList list{{DrawList::Box{QRectF(0, 0, 10, 10), 0, below}, DrawList::BeginLayer{1, c.mode},
                             DrawList::Box{QRectF(0, 0, 10, 10), 0, QColor(255, 64, 0)},
                             DrawList::EndLayer{}}};
        const QImage image = painted(list, {10, 10});
        EXPECT_TRUE(test::sameColour(test::pixelAt(image, 5, 5), c.expected, 2))
            << static_cast<int>(c.mode) << ": "
            << test::pixelAt(image, 5, 5).name(QColor::HexArgb).toStdString();
    }
}

// A change repaints where either list's differing items draw, and nowhere else; every pixel the
// lists draw differently lies in it.
TEST(DrawList, AChangeCoversWhereEitherListDrawsDifferentlyAndNothingElse) {
    const FontSpec font{FontFace::condensed, 24, FontWeight::bold};
    const DrawList before{{
        DrawList::Box{QRectF(4, 4, 20, 30), 2, Qt::red},
        DrawList::Text{QStringLiteral("12"), font, Qt::white, QPointF(60, 20)},
        DrawList::Text{QStringLiteral(".3"), font, Qt::white, QPointF(120, 20)},
    }};
    // Each variant changes one thing: the third item's text, the first box moved 100 to the right,
    // or a green box appended.
    DrawList tenths = before;
    std::get<DrawList::Text>(tenths.items[2]).text = QStringLiteral(".4");
    DrawList moved = before;
    std::get<DrawList::Box>(moved.items[0]).rect.translate(100, 0);
    DrawList longer = before;
    longer.items.push_back(DrawList::Box{QRectF(170, 5, 10, 10), 0, Qt::green});
    const struct {
        const char* what;
        const DrawList& after;
        QRect within; ///< where the change must stay
    } cases[] = {
        {"the tenths alone", tenths, QRect(100, 0, 40, 40)},
        {"a box moved: where it was and where it is", moved, QRect(0, 0, 130, 40)},
        {"an item added", longer, QRect(165, 0, 20, 20)},
    };
    EXPECT_TRUE(DrawList::changes(before, before).isEmpty());
    const QImage drawnBefore = painted(before);
    for (const auto& c : cases) {
        const QRegion changed = DrawList::changes(before, c.after);
        EXPECT_FALSE(changed.isEmpty()) << c.what;
        EXPECT_TRUE(c.within.contains(changed.boundingRect())) << c.what;
        const QImage drawnAfter = painted(c.after);
        for (int y = 0; y < drawnBefore.height(); ++y)
            for (int x = 0; x < drawnBefore.width(); ++x) {
                // Every pixel that differs between the two paintings must lie in the region, so
                // the region may be larger than the change but may never miss part of it.
                if (drawnBefore.pixel(x, y) != drawnAfter.pixel(x, y)) {
                    ASSERT_TRUE(changed.contains(QPoint(x, y))) << c.what << " at " << x << "," << y;
                }
            }
    }
    // Mapped as the lists will be drawn.
    EXPECT_EQ(DrawList::changes(before, tenths, QTransform::fromTranslate(10, 5)).boundingRect(),
              DrawList::changes(before, tenths).boundingRect().translated(10, 5));
}

TEST(DrawList, WithinARegionOnlyWhatReachesIntoItIsDrawnAndItDrawsTheSame) {
    const FontSpec font{FontFace::system, 12};
    const DrawList list{{
        DrawList::Box{QRectF(4, 4, 20, 30), 2, Qt::red},
        DrawList::Text{QStringLiteral("PEAK -7.3 dB"), font, Qt::white, QPointF(100, 20)},
        DrawList::Box{QRectF(170, 5, 20, 20), 0, Qt::green},
    }};
    const QRegion region(QRect(150, 0, 50, 40));
    // Only the green box at x 170 reaches into the region, which starts at x 150; the red box and
    // the text are dropped.
    const DrawList kept = list.within(region);
    ASSERT_EQ(kept.items.size(), 1u);
    EXPECT_TRUE(std::holds_alternative<DrawList::Box>(kept.items[0]));
    const auto clipped = [&](const DrawList& drawn) {
        return test::renderPainting({200, 40}, [&](QPainter& painter) {
            painter.setClipRegion(region);
            drawn.paint(painter);
        });
    };
    // Painting the kept items under the region clip must match painting the whole list under it,
    // so within drops nothing that would show there.
    EXPECT_EQ(clipped(kept), clipped(list));
}

} // namespace
} // namespace tolvane
