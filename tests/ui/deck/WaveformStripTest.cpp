#include "ui/deck/WaveformStrip.h"

#include "ui/fixtures/Offscreen.h"
#include "ui/style/Palette.h"

#include <QAccessible>

#include <gtest/gtest.h>

#include <cmath>

namespace tolvane {
namespace {

using test::pixelAt;
using test::sameColour;

/** A strip 328 wide: a drawing area of 300 × 30 from (14, 10). */
QImage render(const std::vector<float>& history, const std::string& artifact) {
    WaveformStrip strip(30);
    strip.setHistory(history);
    const QImage image = test::renderWidget(strip, QSize(328, 200));
    test::saveArtifact(image, artifact);
    return image;
}

/** 600 values of a set that sits around -8 dB, with a few louder moments. */
std::vector<float> goodLevel() {
    std::vector<float> history(600);
    for (std::size_t i = 0; i < history.size(); ++i)
        history[i] = static_cast<float>(-9 + 3 * std::sin(i * 0.21) + 2 * std::sin(i * 0.037));
    return history;
}

TEST(WaveformStrip, SilenceShowsGreySliversOverTheGuides) {
    const QImage image = render(std::vector<float>(600, -60), "strip-silence");
    ASSERT_EQ(image.size(), QSize(328, 50));
    EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0) << "rounded corner";
    EXPECT_TRUE(sameColour(pixelAt(image, 164, 2), Palette::ink()));
    // The newest slivers, 1.5 high about the centre line at 25, grey and nearly opaque over the ink.
    for (int y : {24, 25}) {
        const QColor sliver = pixelAt(image, 312, y);
        EXPECT_GT(sliver.red(), 90) << y;
        EXPECT_NEAR(sliver.green() - sliver.red(), Palette::grey().green() - Palette::grey().red(), 4) << y;
    }
    EXPECT_TRUE(sameColour(pixelAt(image, 312, 12), Palette::ink())) << "nothing above the slivers";
}

TEST(WaveformStrip, ClippedPlacesStandOutInRedFromEdgeToEdge) {
    std::vector<float> history = goodLevel();
    for (std::size_t i = 560; i < 566; ++i)
        history[i] = 0;
    const QImage image = render(history, "strip-clipping");
    render(goodLevel(), "strip-good-level");
    // Index 562 lies at 14 + 0.5 × 562 = 295 and spans from 13 to 37 down the view.
    for (int y : {14, 25, 36})
        EXPECT_NEAR(pixelAt(image, 295, y).red(), Palette::red().red(), 12) << y;
    EXPECT_TRUE(sameColour(pixelAt(image, 295, 11), Palette::ink())) << "3 pixels clear above";
    EXPECT_TRUE(sameColour(pixelAt(image, 295, 38), Palette::ink())) << "3 pixels clear below";
}

TEST(WaveformStrip, HiddenFromAccessibilityAndTwentyPixelsTallerThanItsDrawing) {
    WaveformStrip strip(30);
    QAccessibleInterface* element = QAccessible::queryAccessibleInterface(&strip);
    ASSERT_NE(element, nullptr);
    EXPECT_TRUE(element->state().invisible);
    EXPECT_EQ(strip.height(), 50);
    strip.setDrawingHeight(44.5);
    EXPECT_EQ(strip.height(), 65);
}

} // namespace
} // namespace tolvane
