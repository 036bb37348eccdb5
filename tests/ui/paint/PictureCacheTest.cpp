/*
 * Exercises PictureCache, which holds one rendered picture under a key built from a name, a size
 * and a scale. The tests check how fullKey cuts the size and prints the scale. They check that
 * image draws only when the key changes and keeps just the latest picture. They also check that a
 * picture begun with prepare is drawn on another thread and then taken by image without drawing
 * again, unless the size differs.
 */
#include "ui/paint/PictureCache.h"

#include "ui/deck/DeckBaseDrawing.h"
#include "ui/deck/DeckGeometry.h"

#include <QPainter>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace tolvane {
namespace {

// The size is truncated, not rounded: 448.7 and 400.9 become 448 and 400. The scale shows at least
// one decimal and no trailing zeros beyond it, so 2 reads @2.0 and 1.25 stays @1.25.
TEST(PictureCache, TheKeyNamesTheWholeSizeAndTheShortestScale) {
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
        EXPECT_EQ(PictureCache::fullKey(QStringLiteral("take 7"), QSizeF(c.width, c.height), c.scale),
                  QString::fromLatin1(c.key));
}

TEST(PictureCache, OnePictureIsKeptAndDrawnOnlyWhenItsKeyMoves) {
    PictureCache cache;
    int draws = 0;
    QSizeF drawnAt;
    const PictureCache::Draw draw = [&](QPainter& painter, QSizeF size) {
        ++draws;
        drawnAt = size;
        painter.fillRect(QRectF(QPointF(), size), Qt::red);
    };
    // The image is in device pixels: 448x400.9 at scale 2 is 896x801.8, stored as 896x802. The
    // draw function still receives the logical size.
    const QImage& first = cache.image(QStringLiteral("take 12"), QSizeF(448, 400.9), 2, draw);
    EXPECT_EQ(first.size(), QSize(896, 802));
    EXPECT_EQ(first.devicePixelRatio(), 2);
    EXPECT_EQ(drawnAt, QSizeF(448, 400.9));
    // 400.2 truncates to the same key as 400.9, so nothing is drawn even though the size differs.
    cache.image(QStringLiteral("take 12"), QSizeF(448, 400.2), 2, draw);
    EXPECT_EQ(draws, 1);
    // Moving to take 13 and back costs two draws, since only the latest picture is kept.
    cache.image(QStringLiteral("take 13"), QSizeF(448, 400.2), 2, draw);
    cache.image(QStringLiteral("take 12"), QSizeF(448, 400.2), 2, draw);
    EXPECT_EQ(draws, 3) << "one picture only: going back draws again";
    // A new scale changes the key, so this is the fourth draw.
    cache.image(QStringLiteral("take 12"), QSizeF(448, 400.2), 1, draw);
    EXPECT_EQ(draws, 4);

    // An empty size gives no picture, and asking again does not try again.
    EXPECT_TRUE(cache.image(QStringLiteral("arm"), QSizeF(0, 400), 1, draw).isNull());
    EXPECT_TRUE(cache.image(QStringLiteral("arm"), QSizeF(0, 400), 1, draw).isNull());
    EXPECT_EQ(draws, 4);
}

TEST(PictureCache, APictureBegunAheadIsDrawnOnAnotherThreadAndTakenAsItIs) {
    // The deck's base: paths, gradients and text, all of which must come out the same off the GUI thread.
    const PictureCache::Draw base = [](QPainter& painter, QSizeF area) {
        DeckBaseDrawing::draw(DeckGeometry::of(area)).paint(painter);
    };
    PictureCache inPlace;
    // The reference is drawn on this thread, to be compared pixel by pixel with the one drawn
    // ahead.
    const QImage expected = inPlace.image(QStringLiteral("base"), QSizeF(458, 409), 1.5, base);

    PictureCache ahead;
    std::atomic<int> draws = 0;
    std::thread::id drawnOn;
    // This draw records its thread and counts itself. The counter is atomic because the draw runs
    // off the test's thread.
    ahead.prepare(QStringLiteral("base"), QSizeF(458, 409), 1.5, [&](QPainter& painter, QSizeF area) {
        drawnOn = std::this_thread::get_id();
        ++draws;
        base(painter, area);
    });
    ahead.prepare(QStringLiteral("base"), QSizeF(458, 409), 1.5, base); // already under way: nothing
    const auto never = [](QPainter&, QSizeF) { ADD_FAILURE() << "the picture begun ahead was drawn again"; };
    // image must take the picture prepared under the same key. The never draw fails the test if it
    // is called.
    const QImage& taken = ahead.image(QStringLiteral("base"), QSizeF(458, 409), 1.5, never);
    EXPECT_EQ(draws, 1);
    EXPECT_NE(drawnOn, std::this_thread::get_id());
    // QImage equality compares pixels, so drawing off the GUI thread must match drawing in place
    // exactly.
    EXPECT_EQ(taken, expected);
    EXPECT_EQ(taken.devicePixelRatio(), 1.5);
    ahead.prepare(QStringLiteral("base"), QSizeF(458, 409), 1.5, never); // stored: nothing
    ahead.image(QStringLiteral("base"), QSizeF(458, 409), 1.5, never);
}

TEST(PictureCache, APictureBegunAheadForAnotherSizeIsNotShown) {
    PictureCache cache;
    const auto fill = [](QColor colour) {
        return
            [colour](QPainter& painter, QSizeF size) { painter.fillRect(QRectF(QPointF(), size), colour); };
    };
    cache.prepare(QStringLiteral("faceplate"), QSizeF(480, 600), 1, fill(Qt::red));
    // The prepared picture was for 480x600, so its key does not match. image draws green at
    // 480x640 instead of showing the red one.
    const QImage& shown = cache.image(QStringLiteral("faceplate"), QSizeF(480, 640), 1, fill(Qt::green));
    EXPECT_EQ(shown.size(), QSize(480, 640));
    EXPECT_EQ(shown.pixelColor(10, 10), QColor(Qt::green));
    // key() names the picture now held, which is the one shown rather than the one begun ahead.
    EXPECT_EQ(cache.key(), PictureCache::fullKey(QStringLiteral("faceplate"), QSizeF(480, 640), 1));
}

} // namespace
} // namespace tolvane
