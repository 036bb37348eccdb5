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
    line.lineTo(68, 10.5);
    const QImage image =
        painted(DrawList{{DrawList::Stroke{line, StrokeStyle{1, Qt::RoundCap, Qt::MiterJoin, 10, {2, 5}, 0},
                                           Qt::white}}},
                {80, 20});
    test::saveArtifact(image, "dashes");
    int marks = 0;
    bool inMark = false;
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
    EXPECT_TRUE(test::sameColour(test::pixelAt(image, 15, 10), QColor(128, 0, 127), 2)); // blue half over red
    EXPECT_TRUE(test::sameColour(test::pixelAt(image, 25, 10), test::atOpacity(Qt::blue, 0.5), 2));
    EXPECT_TRUE(test::sameColour(test::pixelAt(image, 50, 10), test::atOpacity(Qt::green, 0.16), 8));
    EXPECT_EQ(qAlpha(image.pixel(40, 0)), 0); // the rounded corner
}

} // namespace
} // namespace tolvane
