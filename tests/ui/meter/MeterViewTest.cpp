/*
 * Renders MeterView offscreen for several levels and probes pixels at segment centres, in the
 * readout area and in the gaps, then checks what it reports to accessibility. render builds a view
 * with the given compact flag and segment count, sets the levels, renders it, and saves the image
 * as an artifact under the given name. The probes assume the drawing geometry: 40 segments 10
 * apart from x = 16, in rows 14 high at 26 and 46.
 */
#include "ui/meter/MeterView.h"

#include "ui/fixtures/Offscreen.h"
#include "ui/style/Palette.h"

#include <QAccessible>

#include <gtest/gtest.h>

namespace tolvane {
namespace {

using test::atOpacity;
using test::pixelAt;
using test::sameColour;

/** 40 segments on a bar 400 wide: segment i of a row spans 16 + 10 i to 24.5 + 10 i. */
constexpr int fullWidth = 416;
constexpr int segments = 40;

// Four pixels into a segment 8.5 wide, and 7 below a row top of 26 or 46, which is the middle of
// its 14-pixel height.
QPoint segmentCentre(int row, int index) {
    return {16 + 10 * index + 4, 33 + 20 * row};
}

QImage render(const MeterLevels& levels, const std::string& artifact, bool compact = false) {
    MeterView meter(compact, compact ? 56 : segments);
    meter.setLevels(levels);
    const QImage image = test::renderWidget(meter, QSize(compact ? 240 : fullWidth, 200));
    test::saveArtifact(image, artifact);
    return image;
}

/** Whether text in `colour` shows in `area`: a pixel at least half covered, of that colour. */
bool hasColourIn(const QImage& image, QRect area, const QColor& colour) {
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            QColor pixel = pixelAt(image, x, y);
            // Pixels less than half covered are skipped so antialiased edges cannot match. Alpha
            // is then forced to 255 so that only the colour is compared.
            if (pixel.alpha() >= 128) {
                pixel.setAlpha(255);
                if (sameColour(pixel, colour, 6))
                    return true;
            }
        }
    return false;
}

TEST(MeterView, StatesDrawTheirSegmentsAndReadout) {
    // The readout is drawn leading at (16, 9) and centred on y 9, so this box from y 2 to 16
    // covers its line.
    const QRect readout(16, 2, 70, 14);
    // Good level: 40 × 0.64 = 25.6, so segment 25 is the last lit. Hold: a -30 level lights 0 to
    // 9, and a -3 dB hold at 40 × 0.9025 = 36.1 lights 36 in amber, while the right hold of -30
    // stays in the lit part. Clipping: -0.2 dB reaches 39.7, so 39 lights red.
    const struct {
        const char* name;
        MeterLevels levels;
        struct Probe {
            int row;
            int index;
            QColor colour;
        };
        std::vector<Probe> probes;
        bool clipped;
    } states[] = {
        {"meter-silence",
         {},
         {{0, 0, atOpacity(Palette::green(), 0.16)}, {1, 39, atOpacity(Palette::red(), 0.16)}},
         false},
        {"meter-good-level",
         {-12, -12, -12, -12},
         {{0, 10, Palette::green()},
          {1, 25, Palette::green()},
          {0, 26, atOpacity(Palette::green(), 0.16)},
          {0, 30, atOpacity(Palette::lime(), 0.16)}},
         false},
        {"meter-hold",
         {-30, -30, -3, -30},
         {{0, 9, Palette::green()},
          {0, 20, atOpacity(Palette::green(), 0.16)},
          {0, 36, Palette::amber()},
          {1, 36, atOpacity(Palette::amber(), 0.16)}},
         false},
        {"meter-clipping",
         {-0.2f, -0.3f, 0, 0, true},
         {{0, 39, Palette::red()}, {1, 37, Palette::amber()}, {1, 30, Palette::lime()}},
         true},
    };
    for (const auto& state : states) {
        const QImage image = render(state.levels, state.name);
        // The width stays 416, but the height comes back as the layout's 80, not the 200 asked
        // for.
        EXPECT_EQ(image.size(), QSize(fullWidth, 80)) << state.name;
        for (const auto& probe : state.probes) {
            const QPoint at = segmentCentre(probe.row, probe.index);
            EXPECT_TRUE(sameColour(pixelAt(image, at.x(), at.y()), probe.colour, 8))
                << state.name << " row " << probe.row << " segment " << probe.index << ": "
                << pixelAt(image, at.x(), at.y()).name(QColor::HexArgb).toStdString();
        }
        // Clipping turns the readout red with no grey; any other state shows grey text and no red.
        EXPECT_EQ(hasColourIn(image, readout, Palette::red()), state.clipped) << state.name;
        EXPECT_EQ(hasColourIn(image, readout, Palette::grey()), !state.clipped) << state.name;
        // The gaps between segments and the space around the texts stay transparent.
        EXPECT_EQ(qAlpha(image.pixel(16 + 10 * 5 + 9, 33)), 0) << state.name;
        // x 415 lies past the last segment, which ends at 414.5, and y 40 is just below row 0,
        // which ends there.
        EXPECT_EQ(qAlpha(image.pixel(fullWidth - 1, 40)), 0) << state.name;
    }
}

TEST(MeterView, CompactMeterIsABareStripOfTwoRows) {
    // 56 segments on 240 pixels step by about 4.29. The right level of -3 dB lights 0 to 50, and
    // its 0 dB hold lights segment 55, which starts near 235.7 and so covers x 237. The left -12
    // hold falls in its own lit part, so the left segment 55 stays dim.
    const QImage image = render({-12, -3, -12, 0}, "meter-compact", true);
    ASSERT_EQ(image.size(), QSize(240, 17));
    // 56 segments on 240 pixels; the rows are 7 high at 0 and 10.
    EXPECT_TRUE(sameColour(pixelAt(image, 2, 3), Palette::green(), 4));
    EXPECT_TRUE(sameColour(pixelAt(image, 2, 13), Palette::green(), 4));
    // y 8 lies in the gap between the first row, ending at 7, and the second, starting at 10.
    EXPECT_EQ(qAlpha(image.pixel(2, 8)), 0);
    EXPECT_TRUE(sameColour(pixelAt(image, 237, 13), Palette::red(), 4)); // the right hold at 0 dB
    EXPECT_TRUE(sameColour(pixelAt(image, 237, 3), atOpacity(Palette::red(), 0.16), 8));
    // Saved as an artifact only; nothing is asserted on this picture.
    render({-0.2f, -0.3f, 0, 0, true}, "meter-compact-clipping", true);
}

TEST(MeterView, IsOneAccessibleElementWithTheLevelsAsItsValue) {
    MeterView meter(false, segments);
    meter.setLevels({-12.4f, -6.6f, -3, -3});
    // The same interface is read again after setLevels, so its value must follow the view's
    // current levels.
    QAccessibleInterface* element = QAccessible::queryAccessibleInterface(&meter);
    ASSERT_NE(element, nullptr);
    EXPECT_EQ(element->text(QAccessible::Name), "Level meter");
    EXPECT_EQ(element->text(QAccessible::Value), "Left -12, right -7 decibels");
    // No children: the segments and texts are not exposed as separate elements.
    EXPECT_EQ(element->childCount(), 0);
    meter.setLevels({});
    EXPECT_EQ(element->text(QAccessible::Value), "Left -60, right -60 decibels");
}

} // namespace
} // namespace tolvane
