/*
 * Pins down how the key controls look and act through their public calls. A generic KeyPress is
 * checked pixel by pixel for its brightness shift and its held-down rendering. The start/stop
 * key's face is checked both as the draw list StartStopKeyDrawing builds from a deck state and as
 * the pixels the widget shows, with the lamp's place in the draw list used to sample the image.
 * Its action, enabled state, accessible name and help text are checked across deck states.
 */
#include "ui/controls/KeyPress.h"
#include "ui/controls/StartStopKey.h"
#include "ui/controls/StartStopKeyDrawing.h"

#include "ui/fixtures/DrawListItems.h"
#include "ui/fixtures/Offscreen.h"
#include "ui/fixtures/Pointer.h"
#include "ui/style/Palette.h"

#include <QAccessible>
#include <QPainter>

#include <gtest/gtest.h>

namespace tolvane {
namespace {

using test::click;
using test::pixelAt;
using test::sameColour;

// The expectations show how the shift is weighed: -0.04 moves an opaque channel by 10 and stops at
// 0, so 5 becomes 0. It moves a half-opaque pixel by 5 because its channels are premultiplied, and
// leaves a transparent pixel alone. Likewise +0.04 stops 250 at 255.
TEST(KeyPress, BrightnessShiftKeepsEachPixelWithinItsOpacity) {
    QImage image(4, 1, QImage::Format_ARGB32_Premultiplied);
    image.setPixel(0, 0, qRgba(100, 60, 5, 255));
    image.setPixel(1, 0, qRgba(50, 50, 50, 128)); // premultiplied: the shift weighs half
    image.setPixel(2, 0, qRgba(0, 0, 0, 0));
    image.setPixel(3, 0, qRgba(250, 250, 250, 255));
    QImage darker = image;
    KeyPress::shiftBrightness(darker, -0.04);
    EXPECT_EQ(darker.pixel(0, 0), qRgba(90, 50, 0, 255));
    EXPECT_EQ(darker.pixel(1, 0), qRgba(45, 45, 45, 128));
    EXPECT_EQ(darker.pixel(2, 0), qRgba(0, 0, 0, 0));
    QImage brighter = image;
    KeyPress::shiftBrightness(brighter, 0.04);
    EXPECT_EQ(brighter.pixel(1, 0), qRgba(55, 55, 55, 128));
    EXPECT_EQ(brighter.pixel(3, 0), qRgba(255, 255, 255, 255));
}

TEST(KeyPress, HeldDownItsContentIsDarkerAndOnePixelLower) {
    KeyPress key;
    key.setContent([](QPainter& painter, QSizeF size) {
        painter.fillRect(QRectF(0, 0, size.width(), 10), QColor(200, 120, 60));
    });
    const QImage plain = test::renderWidget(key, QSize(20, 20));
    key.setDown(true);
    const QImage pressed = test::renderWidget(key, QSize(20, 20));
    test::saveArtifact(pressed, "key-press-generic-pressed");

    // Up, the fill covers rows 0 to 9. Held down, it covers rows 1 to 10 and each channel is 10
    // lower, the same drop a -0.04 shift gives an opaque pixel.
    EXPECT_EQ(pixelAt(plain, 5, 0), QColor(200, 120, 60));
    EXPECT_EQ(qAlpha(plain.pixel(5, 10)), 0);
    EXPECT_EQ(qAlpha(pressed.pixel(5, 0)), 0) << "moved down by one";
    EXPECT_EQ(pixelAt(pressed, 5, 1), QColor(190, 110, 50));
    EXPECT_EQ(pixelAt(pressed, 5, 10), QColor(190, 110, 50));
    EXPECT_EQ(qAlpha(pressed.pixel(5, 11)), 0);
}

TEST(StartStopKeyDrawing, CentresTheLampOverTheCaptionOnTheKeyFace) {
    const auto list = StartStopKeyDrawing::draw(StartStopKeyFace::of({DeckState::Listening{}}));
    const auto boxes = test::itemsOf<DrawList::Box>(list);
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].rect, QRectF(0, 0, 112, 50));
    EXPECT_EQ(boxes[0].radius, 7);
    EXPECT_EQ(boxes[0].colour, Palette::panel());
    const auto rims = test::itemsOf<DrawList::Stroke>(list);
    ASSERT_EQ(rims.size(), 1u);
    // The half-pixel inset puts a 1-pixel stroke wholly inside the 112 by 50 face.
    EXPECT_EQ(rims[0].path.boundingRect(), QRectF(0.5, 0.5, 111, 49)) << "inside the edge";
    EXPECT_EQ(rims[0].style.width, 1);
    ASSERT_TRUE(rims[0].gradient);
    const auto& light = std::get<LinearGradient>(*rims[0].gradient);
    EXPECT_EQ(light.start, QPointF(0, 0));
    EXPECT_EQ(light.end, QPointF(0, 50));
    EXPECT_EQ(light.stops,
              (QGradientStops{{0, QColor::fromRgbF(1, 1, 1, 0.16f)}, {1, QColor::fromRgbF(0, 0, 0, 0.5f)}}));
    const auto& lamp = boxes[1];
    EXPECT_EQ(lamp.rect.size(), QSizeF(22, 4));
    EXPECT_EQ(lamp.rect.center().x(), 56);
    EXPECT_EQ(lamp.colour, Palette::red());
    EXPECT_EQ(lamp.opacity, 0.25);
    const auto texts = test::itemsOf<DrawList::Text>(list);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].font, (FontSpec{FontFace::alternate, 11, FontWeight::bold, 1}));
    EXPECT_EQ(texts[0].colour, Palette::chalk());
    EXPECT_EQ(texts[0].at.x(), 56);
    // The column of lamp, 5 pixels and caption sits in the middle of the key.
    const double captionHeight = 2 * (texts[0].at.y() - (lamp.rect.bottom() + 5));
    // The caption's anchor is taken as its vertical middle. Twice its distance below the lamp and
    // the 5-pixel gap is then the caption's height, which must exceed the 11-point font size.
    EXPECT_GT(captionHeight, 11);
    // For instance, a 13-high caption makes the column 4 + 5 + 13 = 22 tall, so the lamp's top
    // must be (50 - 22) / 2 = 14.
    EXPECT_NEAR(lamp.rect.top(), (50 - (4 + 5 + captionHeight)) / 2, 1e-9);
}

TEST(StartStopKey, APressCallsTheHostsActionOnce) {
    StartStopKey key;
    int presses = 0;
    key.setAction([&] { ++presses; });
    click(key, QPoint(2, 2)); // a corner counts: the whole key is hit
    EXPECT_EQ(presses, 1);
    // Once the key is disabled, even a click at its centre leaves the count at one.
    key.setEnabled(false);
    click(key, QPoint(56, 25));
    EXPECT_EQ(presses, 1);
}

TEST(StartStopKey, HelpTextAndAccessibilityLabelFollowTheState) {
    StartStopKey key;
    EXPECT_EQ(key.size(), QSize(112, 50));
    // The interface is fetched once and read again after each setState, so its name must follow
    // the state as it changes.
    QAccessibleInterface* element = QAccessible::queryAccessibleInterface(&key);
    ASSERT_NE(element, nullptr);
    EXPECT_EQ(element->text(QAccessible::Name), "Open setup");
    EXPECT_EQ(key.toolTip(), "Set up your source");
    key.setState({DeckState::Recording{}});
    EXPECT_EQ(element->text(QAccessible::Name), "Stop recording");
    EXPECT_EQ(key.toolTip(), QString::fromUtf8("Stop and save the take (Ctrl+Alt+Super+R)"));
    key.setState({DeckState::Playing{1, 2, false}});
    EXPECT_EQ(element->text(QAccessible::Name), "Stop playback");
    EXPECT_EQ(key.toolTip(), "Stop playback");
}

TEST(StartStopKey, RendersEveryState) {
    const struct {
        const char* name;
        DeckState state;
        QColor lamp;
    } states[] = {
        {"key-no-source", {DeckState::NoSource{}}, Palette::lime()},
        {"key-ready", {DeckState::Ready{}}, Palette::red()},
        {"key-recording", {DeckState::Recording{}}, Palette::red()},
        {"key-playing", {DeckState::Playing{1, 2, false}}, Palette::lime()},
    };
    for (const auto& [name, state, lamp] : states) {
        StartStopKey key;
        key.setState(state);
        const QImage image = test::renderWidget(key, key.size());
        test::saveArtifact(image, name);
        // The lamp is the second box of the face's draw list, after the face itself, so the sample
        // point follows the drawing's layout.
        const QRectF lampRect = test::itemsOf<DrawList::Box>(StartStopKeyDrawing::draw(key.face()))[1].rect;
        const QPoint middle = lampRect.center().toPoint();
        const QColor shown = pixelAt(image, middle.x(), middle.y());
        // The Ready lamp is drawn unlit, so only its dimness is checked; the other lamps must
        // match their colour within 4 per channel.
        if (state.is<DeckState::Ready>())
            EXPECT_LT(shown.red(), 100) << name << ": the unlit lamp is dim";
        else
            EXPECT_TRUE(sameColour(shown, lamp, 4)) << name;
        // This point near the lower left is clear of lamp and caption, so it shows bare panel in
        // every state.
        EXPECT_TRUE(sameColour(pixelAt(image, 8, 40), Palette::panel(), 2)) << name;
    }
    // The held-down recording key is only saved for viewing; none of its pixels are checked.
    StartStopKey pressed;
    pressed.setState({DeckState::Recording{}});
    pressed.setDown(true);
    test::saveArtifact(test::renderWidget(pressed, pressed.size()), "key-recording-pressed");
}

} // namespace
} // namespace tolvane
