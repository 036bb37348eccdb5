#include "ui/deck/DeckLayers.h"

#include "ui/fixtures/Offscreen.h"

#include <QPainter>

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cmath>
#include <functional>

namespace tolvane {
namespace {

const QSize area(480, 430);
const DeckState atRest{DeckState::Ready{}};
const DeckState taking{DeckState::Recording{SystemTime{} + std::chrono::hours(1)}};
const DeckState onPlayback{DeckState::Playing{30, 120, false}};
const DeckState searching{DeckState::Listening{}};

MeterLevels levelsAt(int tick) {
    const auto level = static_cast<float>(-12 + 9 * std::sin(tick * 0.7));
    return {level, level - 4, level + 3, level - 1, false};
}

class DeckLayersTest : public testing::Test {
protected:
    DeckLayers layers;
    DeckMotion motion;
    std::vector<float> history;

    void SetUp() override {
        for (int i = 0; i < 600; ++i)
            history.push_back(static_cast<float>(-8 + 6 * std::sin(i * 0.07) + 2 * std::sin(i * 0.9)));
        layers.setArea(QSizeF(area), 1);
    }

    /** A still picture's frame, the trace drawn from the history whatever the motion. */
    DeckMovingFrame frame(const DeckState& state, double turns, double arm, int take = 7) {
        return {DeckCanvasFrame{state, history, &motion, 1.0, false, 0, 0}, turns, take, arm};
    }

    /** The screen beneath the deck. */
    static QImage ground() {
        QImage image(area, QImage::Format_ARGB32_Premultiplied);
        image.fill(QColor(8, 9, 8));
        return image;
    }

    /**
        Paints what lies in `region` over `image`, as a paint event limited to it does: the widget
        beneath first, then the deck.
    */
    void paintOver(QImage& image, const QRegion& region) {
        QPainter painter(&image);
        painter.setClipRegion(region);
        painter.drawImage(QPoint(), ground());
        layers.paint(painter, region);
    }

    QImage paintedWhole() {
        QImage image = ground();
        paintOver(image, QRegion(image.rect()));
        return image;
    }

    QPointF centre() const { return layers.box().topLeft() + layers.geometry().centre(); }

    /** The nearest and farthest any pixel of `region` lies from the platter's centre. */
    std::pair<double, double> reach(const QRegion& region) const {
        double nearest = 1e9, farthest = 0;
        for (const QRect& rect : region)
            for (int y = rect.top(); y <= rect.bottom(); ++y)
                for (int x = rect.left(); x <= rect.right(); ++x) {
                    const double distance = std::hypot(x + 0.5 - centre().x(), y + 0.5 - centre().y());
                    nearest = std::min(nearest, distance);
                    farthest = std::max(farthest, distance);
                }
        return {nearest, farthest};
    }
};

// The deck as the screen keeps it, repainted only where each change said, is the deck drawn whole:
// nothing is left stale and nothing drawn twice shows.
TEST_F(DeckLayersTest, RepaintingOnlyWhatChangedGivesTheWholeDeck) {
    layers.setLevels(levelsAt(0));
    layers.setMoving(frame(taking, 0, 1));
    QImage shown = paintedWhole();
    const struct {
        DeckState state;
        double turns;
        double arm;
        int take;
    } frames[] = {
        {taking, 0.02, 1, 7}, {taking, 0.04, 1, 7},       {taking, 0.04, 0.6, 7},   {atRest, 0.05, 0.3, 7},
        {atRest, 0.05, 0, 8}, {onPlayback, 0.07, 0.4, 8}, {onPlayback, 0.09, 1, 8}, {searching, 0.09, 0, 8},
    };
    int tick = 1;
    for (const auto& f : frames) {
        std::rotate(history.begin(), history.begin() + 7, history.end());
        QRegion changed = layers.setLevels(levelsAt(tick++));
        changed += layers.setMoving(frame(f.state, f.turns, f.arm, f.take));
        EXPECT_FALSE(changed.isEmpty());
        paintOver(shown, changed);
        test::saveArtifact(shown, "deck-layers-repainted");
    }
    const QImage whole = paintedWhole();
    test::saveArtifact(whole, "deck-layers-whole");
    EXPECT_EQ(shown, whole);
}

TEST_F(DeckLayersTest, EachChangeReachesOnlyWhereItsLayerLies) {
    const DeckGeometry& g = layers.geometry();
    layers.setLevels(levelsAt(0));
    layers.setMoving(frame(taking, 0, 1));
    paintedWhole();

    // New levels: the lights' ring alone, not the record within it.
    const QRegion lights = layers.setLevels(levelsAt(3));
    ASSERT_FALSE(lights.isEmpty());
    const auto [lightsNear, lightsFar] = reach(lights);
    EXPECT_GT(lightsNear, g.recordRadius) << "no light is on the record";
    EXPECT_LT(lightsFar, g.size * 0.5);
    EXPECT_TRUE(layers.setLevels(levelsAt(3)).isEmpty()) << "the same levels repaint nothing";

    // The platter turns a little, the levels run on: the ring of the label band and the trace,
    // clear of the lights and of the press area's texts.
    std::rotate(history.begin(), history.begin() + 3, history.end());
    const QRegion turning = layers.setMoving(frame(taking, 0.01, 1));
    EXPECT_EQ(turning, layers.turningRegion());
    const auto [turningNear, turningFar] = reach(turning);
    EXPECT_GT(turningNear, g.size * 0.15 - 1);
    EXPECT_LT(turningFar, g.platterRadius - g.rimWidth / 2);
    EXPECT_TRUE(layers.setMoving(frame(taking, 0.01, 1)).isEmpty()) << "the same frame repaints nothing";
}

// The arm eases towards its rest for ever: once a step moves it by nothing to see, it is drawn at
// rest, as sharp as an arm that never left it.
TEST_F(DeckLayersTest, AnArmAllButAtRestIsDrawnAtRest) {
    layers.setMoving(frame(atRest, 0, 0));
    const QImage rest = paintedWhole();
    QImage shown = rest;
    for (const double arm : {0.5, 2e-3, 4e-7, 1e-7})
        paintOver(shown, layers.setMoving(frame(atRest, 0, arm)));
    EXPECT_EQ(shown, rest);
}

TEST_F(DeckLayersTest, PicturesAreDrawnAgainOnlyForANewSizeScaleOrState) {
    layers.setLevels(levelsAt(0));
    layers.setMoving(frame(atRest, 0, 0));
    double scale = 1;
    QSize size = area;
    const auto paint = [&] {
        QImage image((QSizeF(size) * scale).toSize(), QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(scale);
        image.fill(Qt::black);
        QPainter painter(&image);
        layers.paint(painter, QRegion(QRect(QPoint(), size)));
    };
    const auto draws = [&] {
        return std::array<int, 3>{layers.base().draws(), layers.label().draws(), layers.arm().draws()};
    };
    paint();
    EXPECT_EQ(draws(), (std::array<int, 3>{1, 1, 1}));

    // New levels, and a repaint of a part, draw no picture again.
    layers.setLevels(levelsAt(5));
    QImage image = ground();
    paintOver(image, QRegion(100, 100, 50, 50));
    paint();
    EXPECT_EQ(draws(), (std::array<int, 3>{1, 1, 1}));

    const struct {
        const char* what;
        std::function<void()> change;
        std::array<int, 3> after;
    } cases[] = {
        {"another take on the label", [&] { layers.setMoving(frame(atRest, 0, 0, 8)); }, {1, 2, 1}},
        {"the platter turned", [&] { layers.setMoving(frame(atRest, 0.25, 0, 8)); }, {1, 3, 1}},
        {"a take lights the arm's lamp", [&] { layers.setMoving(frame(taking, 0.25, 0, 8)); }, {1, 3, 2}},
        {"the arm swung", [&] { layers.setMoving(frame(taking, 0.25, 0.5, 8)); }, {1, 3, 3}},
        {"another size",
         [&] {
             size = QSize(460, 430);
             layers.setArea(QSizeF(size), scale);
         },
         {2, 4, 4}},
        {"another scale",
         [&] {
             scale = 2;
             layers.setArea(QSizeF(size), scale);
         },
         {3, 5, 5}},
    };
    for (const auto& c : cases) {
        c.change();
        paint();
        EXPECT_EQ(draws(), c.after) << c.what;
    }
}

} // namespace
} // namespace tolvane
