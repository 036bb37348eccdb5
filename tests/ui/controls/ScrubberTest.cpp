/*
 * Tests the seek bar control in two layers. The first is its pure layout: the track, played and
 * knob rectangles and the spoken percent, checked for fractions inside and outside 0..1. The
 * second is the widget itself, driven by mouse events, accessibility actions and an offscreen
 * render. A rig records every fraction the widget passes to its seek callback, so the tests can
 * see that those fractions are not clamped.
 */
#include "ui/controls/Scrubber.h"
#include "ui/controls/ScrubberLayout.h"

#include "ui/fixtures/Offscreen.h"
#include "ui/style/Palette.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QMouseEvent>

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace tolvane {
namespace {

// Worked rows at width 200: the played part never drops below 4, and the 12-wide knob is centred
// on the position but kept within 0..188. At 0.5 the knob is 100-6 = 94; at 1 it is 200-12 = 188.
// Values past either end and NaN lay out like 0 or 1.
TEST(ScrubberLayout, PlayedPartAndKnobStayOnTheBar) {
    const struct {
        double fraction, width;
        double played, knobLeft;
    } cases[] = {
        {0, 200, 4, 0},      // the start still shows 4 of lime
        {0.01, 200, 4, 0},   // the knob does not leave the leading edge
        {0.5, 200, 100, 94}, // centred on the position
        {1, 200, 200, 188},  // nor overhang the trailing edge
        {1.7, 200, 200, 188}, {-0.3, 200, 4, 0}, {std::numeric_limits<double>::quiet_NaN(), 200, 4, 0},
    };
    for (const auto& [fraction, width, played, knobLeft] : cases) {
        const ScrubberLayout layout = ScrubberLayout::of(fraction, width);
        // The 4-high track at y 8 and the 12-high knob at y 4 both centre on y 10, the middle of
        // the 20-high widget.
        EXPECT_EQ(layout.track, QRectF(0, 8, width, 4)) << fraction;
        EXPECT_EQ(layout.played, QRectF(0, 8, played, 4)) << fraction;
        EXPECT_EQ(layout.knob, QRectF(knobLeft, 4, 12, 12)) << fraction;
    }
}

// The percent is cut, not rounded: 0.999 gives 99.9, which becomes 99. NaN gives 0.
TEST(ScrubberLayout, AccessibilityValueIsTheWholePercentCutTowardZero) {
    const struct {
        double fraction;
        const char* text;
    } cases[] = {{0, "0 percent"},
                 {0.5, "50 percent"},
                 {0.999, "99 percent"},
                 {1, "100 percent"},
                 {std::numeric_limits<double>::quiet_NaN(), "0 percent"}};
    for (const auto& [fraction, text] : cases)
        EXPECT_EQ(ScrubberLayout::accessibilityValue(fraction), text) << fraction;
}

// The widget is 200 wide, so the fraction asked for at x is x / 200.
struct ScrubberRig {
    Scrubber scrubber;
    std::vector<double> asked;

    ScrubberRig() {
        scrubber.setSeek([this](double fraction) { asked.push_back(fraction); });
        scrubber.resize(200, 20);
    }

    void mouse(QEvent::Type type, double x, Qt::MouseButtons buttons) {
        // Presses and releases report the left button as the one that changed, moves report none,
        // and `buttons` says what is held; a move with no button held is a hover.
        QMouseEvent event(type, QPointF(x, 10), scrubber.mapToGlobal(QPointF(x, 10)),
                          type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons, Qt::NoModifier);
        QCoreApplication::sendEvent(&scrubber, &event);
    }
};

TEST(Scrubber, AClickAndEveryDragMoveAskForTheFractionUnderThePointer) {
    ScrubberRig rig;
    rig.mouse(QEvent::MouseButtonPress, 0, Qt::LeftButton);
    rig.mouse(QEvent::MouseMove, 50, Qt::LeftButton);
    rig.mouse(QEvent::MouseMove, 260, Qt::LeftButton); // past the trailing edge: the model clamps
    rig.mouse(QEvent::MouseButtonRelease, 260, Qt::NoButton);
    rig.mouse(QEvent::MouseMove, 100, Qt::NoButton); // hovering asks nothing
    // The press at 0 gives 0, the drag to 50 gives 0.25 and the drag to 260 gives 1.3, unclamped.
    // The release and the hover add nothing.
    EXPECT_EQ(rig.asked, (std::vector<double>{0, 0.25, 1.3}));
}

TEST(Scrubber, IsOneAdjustableElementThatStepsByFivePercent) {
    ScrubberRig rig;
    rig.scrubber.setFraction(0.98);
    QAccessibleInterface* element = QAccessible::queryAccessibleInterface(&rig.scrubber);
    ASSERT_NE(element, nullptr);
    EXPECT_EQ(element->role(), QAccessible::Slider);
    EXPECT_EQ(element->text(QAccessible::Name), "Place in the take");
    EXPECT_EQ(element->text(QAccessible::Value), "98 percent");
    EXPECT_EQ(element->childCount(), 0);
    QAccessibleActionInterface* actions = element->actionInterface();
    ASSERT_NE(actions, nullptr);
    // Both steps come from the fraction last set, unclamped: 0.98 + 0.05 = 1.03, and after setting
    // 0.02, 0.02 - 0.05 = -0.03.
    actions->doAction(QAccessibleActionInterface::increaseAction());
    rig.scrubber.setFraction(0.02);
    actions->doAction(QAccessibleActionInterface::decreaseAction());
    ASSERT_EQ(rig.asked.size(), 2u);
    EXPECT_DOUBLE_EQ(rig.asked[0], 1.03);
    EXPECT_DOUBLE_EQ(rig.asked[1], -0.03);
}

TEST(Scrubber, DrawsTrackPlayedPartAndKnob) {
    ScrubberRig rig;
    rig.scrubber.setFraction(0.5);
    const QImage image = test::renderWidget(rig.scrubber, QSize(200, 20));
    test::saveArtifact(image, "scrubber-half");
    // At 0.5, x 50 lies on the played part, x 100 lies under the knob (94..106), x 150 lies on the
    // unplayed track, and y 3 lies above the knob's top at 4, so that pixel is transparent.
    EXPECT_TRUE(test::sameColour(test::pixelAt(image, 50, 10), Palette::lime()));
    EXPECT_TRUE(test::sameColour(test::pixelAt(image, 100, 10), Palette::chalk()));
    EXPECT_TRUE(test::sameColour(test::pixelAt(image, 150, 10), Palette::panel()));
    EXPECT_EQ(qAlpha(image.pixel(150, 3)), 0);
}

} // namespace
} // namespace tolvane
