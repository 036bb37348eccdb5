/*
 * Renders each symbol in red into a 40x40 offscreen image. Each one must leave ink, stay inside
 * its box, be pure red wherever it is fully opaque, and differ from every symbol before it. A
 * second test checks that a wide box gets a centred square and that an empty box draws nothing.
 */
#include "ui/paint/Symbols.h"

#include "ui/fixtures/Offscreen.h"

#include <QPainter>

#include <gtest/gtest.h>

namespace tolvane {
namespace {

// The tests loop over this list, so a symbol left out of it goes unchecked.
constexpr Symbol everySymbol[] = {
    Symbol::arrowRight,
    Symbol::checkmark,
    Symbol::chevronLeft,
    Symbol::chevronUpChevronDown,
    Symbol::ellipsis,
    Symbol::exclamationmark,
    Symbol::exclamationmarkCircle,
    Symbol::folder,
    Symbol::pauseFill,
    Symbol::playFill,
    Symbol::recordCircle,
    Symbol::squareAndArrowUp,
    Symbol::stopCircleFill,
    Symbol::xmark,
};

QImage drawn(Symbol symbol, QRectF box, QSize image = {40, 40}) {
    return test::renderPainting(image,
                                [&](QPainter& painter) { Symbols::paint(painter, symbol, box, Qt::red); });
}

TEST(Symbols, EachDrawsInItsColourInsideItsSquareAndLooksLikeNoOther) {
    std::vector<QImage> images;
    for (Symbol symbol : everySymbol) {
        const QImage image = drawn(symbol, QRectF(10, 10, 20, 20));
        const QRect ink = test::inkBounds(image);
        EXPECT_FALSE(ink.isEmpty()) << int(symbol);
        EXPECT_TRUE(QRect(10, 10, 20, 20).contains(ink)) << int(symbol);
        // Only fully opaque pixels must be exactly red. Pixels with lower alpha are not checked.
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (qAlpha(image.pixel(x, y)) == 255) {
                    EXPECT_EQ(test::pixelAt(image, x, y), QColor(Qt::red)) << int(symbol);
                }
        // Each image is compared with all earlier ones, so any two symbols drawn alike are caught.
        for (std::size_t other = 0; other < images.size(); ++other)
            EXPECT_NE(image, images[other]) << int(symbol) << " looks like " << int(everySymbol[other]);
        images.push_back(image);
    }
}

TEST(Symbols, AWideBoxCentresTheSquareAndAnEmptyOneDrawsNothing) {
    // A 40x20 box gives a 20x20 square centred at x 20, spanning 10 to 30.
    const QRect ink = test::inkBounds(drawn(Symbol::stopCircleFill, QRectF(0, 10, 40, 20)));
    EXPECT_TRUE(QRect(10, 10, 20, 20).contains(ink));
    EXPECT_NEAR(ink.center().x(), 20, 1);
    // A zero width makes the box empty, even though its height is 20.
    EXPECT_TRUE(test::inkBounds(drawn(Symbol::playFill, QRectF(10, 10, 0, 20))).isEmpty());
}

} // namespace
} // namespace tolvane
