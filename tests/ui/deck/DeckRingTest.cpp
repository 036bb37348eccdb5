#include "ui/deck/DeckRing.h"

#include "ui/deck/DeckGeometry.h"
#include "ui/deck/DeckMovingDrawing.h"
#include "ui/deck/DeckPressArea.h"
#include "ui/fixtures/Offscreen.h"
#include "ui/paint/Angles.h"
#include "ui/style/Palette.h"

#include "support/ManualExecutor.h"

#include <QAccessible>
#include <QApplication>
#include <QMouseEvent>

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>

namespace tolvane {
namespace {

/** 480 × 430: the deck's box is 481.6 × 430 at most, so d = 428.57 and the box fills the width. */
const QSize area(480, 430);

/** A set's last ten seconds: a groove of a DJ mix that breathes between -14 and -2 dB, with one clip. */
std::vector<float> mixHistory() {
    std::vector<float> history;
    for (int i = 0; i < 600; ++i)
        history.push_back(static_cast<float>(-8 + 6 * std::sin(i * 0.07) + 2 * std::sin(i * 0.9)));
    history[560] = 0.5f;
    for (int i = 200; i < 215; ++i)
        history[static_cast<std::size_t>(i)] = -60;
    return history;
}

class DeckRingTest : public testing::Test {
protected:
    ManualExecutor clock;
    DeckRing ring{clock};

    SystemTime ago(double seconds) {
        return clock.now() -
               std::chrono::duration_cast<SystemTime::duration>(std::chrono::duration<double>(seconds));
    }

    /** Runs the frame clock by hand for `seconds` of virtual time, a paint a frame. */
    void run(double seconds) {
        for (int i = 0; i < static_cast<int>(seconds * 24); ++i) {
            clock.advance(1.0 / 24);
            ring.frame();
            test::renderWidget(ring, area);
        }
    }

    QImage render(const std::string& artifact) {
        const QImage image = test::renderWidget(ring, area);
        test::saveArtifact(image, artifact);
        return image;
    }

    QPointF onDeck(double radius, double degrees) const {
        const QRectF box = deckBox(QSizeF(area));
        const DeckGeometry g = DeckGeometry::of(box.size());
        return box.topLeft() + Angles::point(g.centre(), radius * g.size, degrees);
    }

    QColor at(const QImage& image, QPointF point) const {
        return test::pixelAt(image, static_cast<int>(point.x()), static_cast<int>(point.y()));
    }
};

TEST_F(DeckRingTest, RendersEveryStateFromItsValues) {
    ring.setTakeNumber(7);
    ring.setLevels(MeterLevels{-9, -12, -6, -8, false});
    ring.setHistory(mixHistory());

    ring.setState(DeckState{DeckState::Recording{ago(1954.7)}});
    ring.setPose(1.0);
    const QImage posedDown = render("deck-pose-1");
    ring.setState(DeckState{DeckState::Ready{}});
    ring.setPose(0.0);
    render("deck-pose-0");
    ring.setPose(std::nullopt);

    ring.setState(DeckState{DeckState::Recording{ago(75.4)}});
    run(2);
    EXPECT_TRUE(ring.animating() || !ring.isVisible());
    EXPECT_GT(ring.motion().arm(), 0.99);
    const QImage recording = render("deck-recording");

    ring.setState(DeckState{DeckState::Playing{760.3, 1800, false}});
    ring.setLevels(MeterLevels{-4, -5, -2, -3, false});
    run(1);
    render("deck-playing");

    ring.setHistory({});
    ring.setLevels(MeterLevels{-30, -33, -24, -27, false});
    ring.setState(DeckState{DeckState::Listening{}});
    run(1.3);
    render("deck-listening");

    ring.setLevels(MeterLevels{});
    ring.setState(DeckState{DeckState::NoSource{}});
    run(8);
    render("deck-no-source");

    ring.setState(DeckState{DeckState::Recording{ago(3723)}});
    ring.setPose(1.0);
    test::saveArtifact(test::renderWidget(ring, QSize(224, 200)), "deck-small-past-an-hour");
    ring.setPose(std::nullopt);

    // The arm lies on the record in the posed and the live recording, its head lamp lit.
    const QRectF box = deckBox(QSizeF(area));
    const DeckGeometry g = DeckGeometry::of(box.size());
    QTransform swing;
    swing.translate(g.pivotX, g.pivotY)
        .rotate(DeckMovingDrawing::armTurnDegrees(g, 1))
        .translate(-g.pivotX, -g.pivotY);
    const QPointF lamp = box.topLeft() + swing.map(g.stylus(0) - QPointF(0, g.size * 0.036));
    for (const QImage* image : {&posedDown, &recording})
        EXPECT_TRUE(test::sameColour(at(*image, lamp), Palette::red(), 4))
            << at(*image, lamp).name().toStdString();
}

TEST_F(DeckRingTest, LitLightsShineAndUnlitOnesStayFaint) {
    ring.setLevels(MeterLevels{-6, -60, -60, -60, false});
    const QImage image = render("deck-lights");
    // Left channel: segment 10 lit (green), segment 44 dark (amber at 0.17 over the well).
    const QColor lit = at(image, onDeck(0.392, 96 + 168 * 10.4 / 48));
    const QColor dark = at(image, onDeck(0.392, 96 + 168 * 44.4 / 48));
    EXPECT_TRUE(test::sameColour(lit, Palette::green(), 4)) << lit.name().toStdString();
    EXPECT_LT(dark.value(), 70);
    EXPECT_GT(dark.red(), dark.blue()) << "still faintly amber";
    // The right channel at -60: its first segment is dark too.
    EXPECT_LT(at(image, onDeck(0.392, 84 - 168 * 0.4 / 48)).value(), 70);
}

TEST_F(DeckRingTest, TheSheenTurnsClockwiseFromItsStart) {
    const QImage image = render("deck-ready");
    // The first highlight lies 0.055 of a turn clockwise of -128 degrees; its mirror counter-clockwise is
    // dark.
    const auto brightness = [&](double degrees) {
        int sum = 0;
        for (double r : {0.31, 0.315, 0.32})
            sum += at(image, onDeck(r, degrees)).value();
        return sum / 3;
    };
    const double highlight = -128 + 0.055 * 360;
    EXPECT_GT(brightness(highlight), brightness(-128 - 0.055 * 360) + 25);
    EXPECT_GT(brightness(highlight + 180), brightness(highlight + 90) + 10)
        << "the second, fainter highlight";
}

TEST_F(DeckRingTest, OnlyTheCircleOfThePressAreaPresses) {
    int presses = 0;
    ring.setAction([&] { ++presses; });
    test::renderWidget(ring, area);
    DeckPressArea& press = ring.pressArea();
    const auto click = [&](QPointF at) {
        QMouseEvent down(QEvent::MouseButtonPress, at, press.mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                         Qt::NoModifier);
        QMouseEvent up(QEvent::MouseButtonRelease, at, press.mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                       Qt::NoModifier);
        QApplication::sendEvent(&press, &down);
        QApplication::sendEvent(&press, &up);
    };
    click(QPointF(3, 3)); // the square's corner, outside the circle
    EXPECT_EQ(presses, 0);
    click(QPointF(press.width() / 2.0, press.height() / 2.0));
    EXPECT_EQ(presses, 1);
    click(QPointF(press.width() / 2.0, 2)); // the circle's top edge
    EXPECT_EQ(presses, 2);
}

TEST_F(DeckRingTest, ThePressAreaSaysWhatPressingDoes) {
    ring.setState(DeckState{DeckState::Recording{ago(3)}});
    EXPECT_EQ(ring.pressArea().toolTip(), QStringLiteral("Stop and save the take (Ctrl+Alt+Super+R)"));
    QAccessibleInterface* spoken = QAccessible::queryAccessibleInterface(&ring.pressArea());
    ASSERT_NE(spoken, nullptr);
    EXPECT_EQ(spoken->role(), QAccessible::Button);
    EXPECT_EQ(spoken->text(QAccessible::Name), QStringLiteral("Stop recording"));
    EXPECT_EQ(spoken->text(QAccessible::Description), QStringLiteral("0:00:03, NO SIGNAL"));
    ring.setState(DeckState{DeckState::NoSource{}});
    EXPECT_EQ(ring.pressArea().toolTip(), QStringLiteral("Set up your source"));

    // Under the pointer the invitation eases in over 0.15 s.
    ring.resize(area);
    ring.show();
    ring.setState(DeckState{DeckState::Ready{}});
    DeckPressArea& press = ring.pressArea();
    const QImage away = test::renderWidget(ring, area);
    const QPointF centre(press.width() / 2.0, press.height() / 2.0);
    QEnterEvent enter(centre, press.mapToGlobal(centre), press.mapToGlobal(centre));
    QApplication::sendEvent(&press, &enter);
    EXPECT_TRUE(press.hovered());
    EXPECT_EQ(press.hover(), 0);
    EXPECT_TRUE(ring.animating()) << "frames carry the ease";
    clock.advance(0.075);
    EXPECT_GT(press.hover(), 0.5);
    EXPECT_LT(press.hover(), 1);
    clock.advance(0.1);
    EXPECT_EQ(press.hover(), 1);
    // The first frame after the ease has ended shows where it ended.
    EXPECT_FALSE(press.easing());
    ring.frame();
    EXPECT_NE(render("deck-ready-hovered"), away);
}

TEST_F(DeckRingTest, ASettledDeckStopsItsFrameClockAndAStartedTakeRestartsIt) {
    ring.resize(area);
    ring.show();         // a hidden deck runs no frame clock
    ring.setStill(true); // no easing: the deck comes to rest on the first frame
    run(0.2);
    EXPECT_FALSE(ring.animating());
    ring.setState(DeckState{DeckState::Recording{ago(0)}});
    EXPECT_TRUE(ring.animating());
    run(0.5);
    EXPECT_TRUE(ring.animating());
    EXPECT_EQ(ring.motion().arm(), 1);
    ring.hide();
    EXPECT_FALSE(ring.animating());
}

// Motion off, a recording deck draws no faster than its clock's tenths change; motion on, its
// moving layer takes its own frame rate.
TEST_F(DeckRingTest, ARecordingDecksFramesComeAtItsMotionsPace) {
    ring.resize(area);
    ring.show();
    ring.setState(DeckState{DeckState::Recording{ago(3)}});
    ring.setStill(true);
    EXPECT_TRUE(ring.animating());
    EXPECT_EQ(ring.frameInterval(), 100);
    ring.setStill(false);
    EXPECT_EQ(ring.frameInterval(), 42);
    ring.setSystemReduceMotion(true);
    EXPECT_EQ(ring.frameInterval(), 100);
}

// On virtual time the Qt timer goes on ticking while the clock stands; its ticks must not step the
// motion, or the groove would depend on how fast the machine is.
TEST_F(DeckRingTest, ATickWhileTheClockStandsLeavesTheMotionAsItIs) {
    ring.setState(DeckState{DeckState::Playing{760.3, 1800, false}});
    const auto trail = [this] {
        std::vector<double> turns;
        for (std::size_t i = 0; i < DeckMotion::trailLength; ++i)
            turns.push_back(ring.motion().trail(i));
        return turns;
    };
    ring.frame();
    test::renderWidget(ring, area);
    EXPECT_FALSE(ring.motion().last()) << "a tick at the moment the deck was made";
    run(0.5);
    const auto before = trail();
    ring.frame();
    test::renderWidget(ring, area);
    EXPECT_EQ(trail(), before);
    clock.advance(1.0 / 24);
    ring.frame();
    test::renderWidget(ring, area);
    EXPECT_NE(trail(), before);
}

} // namespace
} // namespace tolvane
