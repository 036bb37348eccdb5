/*
 * Checks PlacedPicture, which renders a draw callback into pixels for an area at a scale and later
 * copies them into a painter, limited to a region. The helpers build a ring picture with text,
 * draw it turned about an off-grid point, and supply a gradient ground. The first test compares a
 * copy with drawing straight onto the same ground. The second checks that place draws again only
 * when its key changes.
 */
#include "ui/paint/PlacedPicture.h"

#include "ui/fixtures/Offscreen.h"

#include <QLinearGradient>
#include <QPainter>

#include <gtest/gtest.h>

namespace tolvane {
namespace {

/** A picture to turn: a ring with text, soft edges and transparency. */
QImage picture() {
    QImage image(120, 120, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(180, 255, 60), 9));
    painter.drawEllipse(QRectF(10.3, 9.7, 99, 100));
    painter.setPen(Qt::white);
    painter.drawText(QRectF(0, 0, 120, 120), Qt::AlignCenter, QStringLiteral("TAKE 007"));
    return image;
}

/** What a widget's paint draws there: the picture turned about a point, off the pixel grid. */
void drawTurned(QPainter& painter, const QImage& turned) {
    // Smooth transforms and antialiasing blend the edge pixels with the ground beneath, and the
    // copy has to reproduce that blend.
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setRenderHint(QPainter::Antialiasing);
    // The fractional translation and the rotation put the picture off the pixel grid, so a copy
    // shifted by even part of a pixel would differ.
    painter.translate(130.37, 101.71);
    painter.rotate(31.7);
    painter.drawImage(QPointF(-60, -60), turned);
}

/** A background such as the faceplate's, as the screen holds it beneath the widget. */
QImage ground(QSize size) {
    // fillRect covers the whole image, so every pixel is set without an earlier fill.
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, size.width(), size.height());
    gradient.setColorAt(0, QColor(22, 25, 22));
    gradient.setColorAt(1, QColor(4, 5, 4));
    painter.fillRect(image.rect(), gradient);
    return image;
}

TEST(PlacedPicture, ACopyGivesThePixelsThatDrawingThereWould) {
    const QImage turned = picture();
    const QRectF area(40, 10, 180, 180);
    QImage drawn = ground({260, 220});
    {
        QPainter painter(&drawn);
        drawTurned(painter, turned);
    }
    PlacedPicture placed;
    // place returns true when it draws. The callback is the same drawing used for the reference.
    ASSERT_TRUE(placed.place(QStringLiteral("turned"), area, 1, [&](QPainter& p) { drawTurned(p, turned); }));
    QImage copied = ground({260, 220});
    {
        QPainter painter(&copied);
        // A copy over the whole image must give exactly the pixels of drawing in place, including
        // the edges blended over the gradient.
        placed.blit(painter, QRegion(copied.rect()));
    }
    EXPECT_EQ(copied, drawn);

    // A copy into a region touches nothing outside it.
    QImage part = ground({260, 220});
    const QRegion region = QRegion(60, 30, 50, 40) + QRegion(150, 120, 40, 60);
    {
        QPainter painter(&part);
        placed.blit(painter, region);
    }
    const QImage untouched = ground({260, 220});
    // Every pixel is checked. Inside the region it must match the direct drawing, and outside it
    // must match the untouched ground.
    for (int y = 0; y < part.height(); ++y)
        for (int x = 0; x < part.width(); ++x)
            ASSERT_EQ(part.pixel(x, y), (region.contains(QPoint(x, y)) ? drawn : untouched).pixel(x, y))
                << x << "," << y;
}

TEST(PlacedPicture, ItIsDrawnAgainOnlyForAnotherKey) {
    PlacedPicture placed;
    int draws = 0;
    const auto draw = [&](QPainter& painter) {
        ++draws;
        painter.fillRect(QRectF(10.5, 10.5, 30, 30), Qt::red);
    };
    EXPECT_TRUE(placed.place(QStringLiteral("box 100x100 @1"), QRectF(0, 0, 100, 100), 1, draw));
    const int drawnOnce = draws;
    // The callback may run several times for one picture because it is drawn in bands of rows.
    // placed.draws() counts whole pictures instead.
    EXPECT_GT(drawnOnce, 0) << "drawn, in bands of rows";
    // The same key returns false and draws nothing.
    EXPECT_FALSE(placed.place(QStringLiteral("box 100x100 @1"), QRectF(0, 0, 100, 100), 1, draw));
    EXPECT_EQ(draws, drawnOnce);
    EXPECT_EQ(placed.draws(), 1);
    EXPECT_TRUE(placed.place(QStringLiteral("box 100x100 @2"), QRectF(0, 0, 100, 100), 2, draw));
    EXPECT_EQ(placed.draws(), 2);
    // At scale 2 a 100x100 area gives 200x200 pixels, while area() stays in logical units.
    EXPECT_EQ(placed.pixels().size(), QSize(200, 200)) << "at the screen's scale";
    EXPECT_EQ(placed.area(), QRect(0, 0, 100, 100));
}

} // namespace
} // namespace tolvane
