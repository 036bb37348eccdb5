#include "ui/deck/DeckGeometry.h"
#include "ui/deck/DeckBitmap.h"

#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace tolvane {
namespace {

double degrees(double radians) {
    return radians * 180 / std::numbers::pi;
}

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
    EXPECT_NEAR(degrees(g.armAngle(0.5)), (90 + degrees(g.armAngle(1))) / 2, 1e-9);
    EXPECT_NEAR(degrees(g.armAngle(0.5)), 102.6, 0.05);
    const QPointF stylus = g.stylus(1);
    EXPECT_NEAR(std::hypot(stylus.x() - g.centerX, stylus.y() - g.centerY), 0.317 * 400, 1e-9);
    // Just below the height of the centre, on the right.
    EXPECT_NEAR(degrees(std::atan2(stylus.y() - g.centerY, stylus.x() - g.centerX)), 5.5, 0.1);
}

TEST(DeckBitmap, TheKeyNamesTheWholeSizeAndTheShortestScale) {
    const struct {
        double width, height, scale;
        const char* key;
    } cases[] = {
        {448.7, 400, 2, "take 7 448x400 @2.0"},
        {448, 400.9, 1, "take 7 448x400 @1.0"},
        {448, 400, 1.25, "take 7 448x400 @1.25"},
        {448, 400, 1.1, "take 7 448x400 @1.1"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DeckBitmap::fullKey(QStringLiteral("take 7"), QSizeF(c.width, c.height), c.scale),
                  QString::fromLatin1(c.key));
}

TEST(DeckBitmap, OnePictureIsKeptAndDrawnOnlyWhenItsKeyMoves) {
    DeckBitmap cache;
    int draws = 0;
    QSizeF drawnAt;
    const DeckBitmap::Draw draw = [&](QPainter& painter, QSizeF size) {
        ++draws;
        drawnAt = size;
        painter.fillRect(QRectF(QPointF(), size), Qt::red);
    };
    const QImage& first = cache.image(QStringLiteral("take 12"), QSizeF(448, 400.9), 2, draw);
    EXPECT_EQ(first.size(), QSize(896, 802));
    EXPECT_EQ(first.devicePixelRatio(), 2);
    EXPECT_EQ(drawnAt, QSizeF(448, 400.9));
    cache.image(QStringLiteral("take 12"), QSizeF(448, 400.2), 2, draw);
    EXPECT_EQ(draws, 1);
    cache.image(QStringLiteral("take 13"), QSizeF(448, 400.2), 2, draw);
    cache.image(QStringLiteral("take 12"), QSizeF(448, 400.2), 2, draw);
    EXPECT_EQ(draws, 3) << "one picture only: going back draws again";
    cache.image(QStringLiteral("take 12"), QSizeF(448, 400.2), 1, draw);
    EXPECT_EQ(draws, 4);

    // An empty size gives no picture, and asking again does not try again.
    EXPECT_TRUE(cache.image(QStringLiteral("arm"), QSizeF(0, 400), 1, draw).isNull());
    EXPECT_TRUE(cache.image(QStringLiteral("arm"), QSizeF(0, 400), 1, draw).isNull());
    EXPECT_EQ(draws, 4);
}

} // namespace
} // namespace tolvane
