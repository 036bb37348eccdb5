/*
 * Tests the deck's drawing functions, which return DrawList items instead of painting, so each
 * test inspects the strokes, fills, texts, lines and layers directly. The tests cover the two arcs
 * of meter lights, the base's scale, grooves and sheen, and the label band's text. They also cover
 * the groove trace built from a level history, the ring of sixty second ticks, the listening sweep
 * and the arm with its shadow and lamp. All of them share one 448x400 geometry, and small helpers
 * reduce light vectors to lit indices and a hold index.
 */
#include "ui/deck/DeckBaseDrawing.h"
#include "ui/deck/DeckLights.h"
#include "ui/deck/DeckMovingDrawing.h"
#include "ui/paint/Angles.h"
#include "ui/style/Palette.h"

#include "ui/fixtures/DrawListItems.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <set>

namespace tolvane {
namespace {

using test::itemsOf;

// 448x400 is exactly the deck's aspect, so the box fills it and the size is 400.
const DeckGeometry deck = DeckGeometry::of(448, 400);

// The indices of the lit segments, so whole channels compare as sets.
std::set<int> litOf(const std::vector<DeckLight>& lights) {
    std::set<int> lit;
    for (std::size_t i = 0; i < lights.size(); ++i)
        if (lights[i].lit)
            lit.insert(static_cast<int>(i));
    return lit;
}

// Inclusive of both ends: upTo(47) is all 48 segments.
std::set<int> upTo(int last) {
    std::set<int> all;
    for (int i = 0; i <= last; ++i)
        all.insert(i);
    return all;
}

// Gives the first held segment, or nullopt when none is held.
std::optional<int> holdOf(const std::vector<DeckLight>& lights) {
    for (std::size_t i = 0; i < lights.size(); ++i)
        if (lights[i].hold)
            return static_cast<int>(i);
    return std::nullopt;
}

// Each channel has 48 segments. At -60 none are lit; at 0 all are lit with the hold on 47; at -6
// segments 0..38 are lit; just above -60 only segment 0 is lit. The last row shows that the hold
// is placed from its own level (0 gives 47) while the lit set stays that of -30.
TEST(DeckLights, EachChannelLightsUpToItsLevelAndMarksItsHold) {
    const struct {
        float level;
        float hold;
        std::set<int> lit;
        std::optional<int> hold_;
    } cases[] = {
        {-60, -60, {}, std::nullopt},
        {0, 0, upTo(47), 47},
        {-6, -6, upTo(38), 38},
        {-59.99f, -59.99f, {0}, 0},
        {-30, 0, litOf(DeckLights::channel(-30, -60, true)), 47},
    };
    for (const auto& c : cases) {
        const auto lights = DeckLights::channel(c.level, c.hold, true);
        ASSERT_EQ(lights.size(), 48u);
        EXPECT_EQ(litOf(lights), c.lit) << c.level;
        EXPECT_EQ(holdOf(lights), c.hold_) << c.level;
    }
}

TEST(DeckLights, ColoursRunGreenLimeAmberRedAlongBothArcs) {
    for (bool left : {true, false}) {
        const auto lights = DeckLights::channel(0, 0, left);
        for (int i = 0; i < 48; ++i) {
            // The bands hold 33 green (0..32), 10 lime (33..42), 4 amber (43..46) and one red
            // (47).
            const QColor& expected = i <= 32   ? Palette::green()
                                     : i <= 42 ? Palette::lime()
                                     : i <= 46 ? Palette::amber()
                                               : Palette::red();
            EXPECT_EQ(lights[static_cast<std::size_t>(i)].colour, expected) << i;
        }
        // Each arc spans 168 degrees, the left one from 96 towards 264 and the right one mirrored
        // from 84 towards -84. The last segment ends 168 * 0.0055 (about 0.92 degrees) short of
        // the end.
        EXPECT_DOUBLE_EQ(lights.front().startDegrees, left ? 96 : 84);
        EXPECT_NEAR(lights.back().endDegrees, left ? 264 - 168 * 0.0055 : -84 + 168 * 0.0055, 1e-9);
    }
}

TEST(DeckLights, LitAndHeldSegmentsAreFullWidthTheRestFaint) {
    const DrawList list = DeckLights::draw(deck, MeterLevels{-6, -60, -3, -60, true});
    const auto strokes = itemsOf<DrawList::Stroke>(list);
    // 96 strokes are the two channels' 48 segments each, drawn lit or not.
    ASSERT_EQ(strokes.size(), 96u);
    int full = 0;
    for (const auto& stroke : strokes) {
        const bool bright = stroke.opacity == 1;
        EXPECT_DOUBLE_EQ(stroke.style.width, bright ? deck.rimWidth : deck.rimWidth * 0.62);
        EXPECT_EQ(stroke.style.cap, Qt::FlatCap);
        full += bright;
        if (!bright) {
            EXPECT_DOUBLE_EQ(stroke.opacity, 0.17);
        }
    }
    // Indices 0..38 make the 39 from the -6 row above, and the hold adds one more full-width
    // stroke.
    EXPECT_EQ(full, 39 + 1) << "-6 dB lights 39 on the left, the -3 dB hold one more; the right is dark";
}

TEST(DeckBase, ScaleAndGroovesFollowTheDecksSize) {
    // The font size follows the deck size: 10 at 200 and 13.6 at 400.
    EXPECT_EQ(DeckBaseDrawing::scaleFontSize(200), 10);
    EXPECT_NEAR(DeckBaseDrawing::scaleFontSize(400), 13.6, 1e-9);
    const auto grooves = DeckBaseDrawing::grooveRadii(deck);
    ASSERT_EQ(grooves.size(), 13u);
    // There are 13 groove radii, running from 98 out to 134 on this deck.
    EXPECT_NEAR(grooves.front(), 98, 1e-9);
    EXPECT_NEAR(grooves.back(), 134, 1e-9);

    const DrawList base = DeckBaseDrawing::draw(deck);
    const auto texts = itemsOf<DrawList::Text>(base);
    std::vector<QString> words;
    for (const auto& text : texts)
        words.push_back(text.text);
    // The four scale numbers come first and the channel letters last. Only "10", the third text,
    // is lime.
    EXPECT_EQ(words, (std::vector<QString>{"40", "18", "10", "6", "L", "R"}));
    EXPECT_EQ(texts[0].colour, Palette::grey());
    EXPECT_EQ(texts[2].colour, Palette::lime());
    // The sheen: a conic gradient whose location 0 lies at -128 degrees.
    bool sheen = false;
    for (const auto& fill : itemsOf<DrawList::Fill>(base))
        if (const auto* conic = std::get_if<ConicGradient>(&fill.paint)) {
            sheen = true;
            EXPECT_EQ(conic->startDegrees, -128);
            EXPECT_EQ(conic->stops.size(), 7);
        }
    EXPECT_TRUE(sheen);
}

TEST(DeckLabel, TheBandCarriesTheTakeNumberTwiceReadingClockwise) {
    // The take is zero-padded to three digits but never cut, so take 1234 still appears whole. It
    // appears twice in the 94-character band.
    EXPECT_EQ(DeckMovingDrawing::labelText(7).size(), 94);
    EXPECT_TRUE(DeckMovingDrawing::labelText(7).startsWith(
        QStringLiteral("TOLVANE  \u00b7  TAKE 007  \u00b7  33 RPM")));
    EXPECT_TRUE(DeckMovingDrawing::labelText(42).contains(QStringLiteral("TAKE 042")));
    EXPECT_EQ(DeckMovingDrawing::labelText(1234).count(QStringLiteral("TAKE 1234")), 2);

    const DrawList band = DeckMovingDrawing::labelBand(deck, 7);
    const auto fills = itemsOf<DrawList::Fill>(band);
    ASSERT_EQ(fills.size(), 1u);
    // With the even-odd rule an inner subpath cuts a hole in the fill, leaving a band.
    EXPECT_EQ(fills[0].rule, Qt::OddEvenFill);
    const auto letters = itemsOf<DrawList::Text>(band);
    ASSERT_FALSE(letters.empty());
    // The first character stands at the top; the tenth (k = 9, "T" of TAKE at 11 is a space away) turns
    // clockwise.
    EXPECT_EQ(letters[0].text, QStringLiteral("T"));
    // The first letter's anchor, after its transform, lies straight above the centre.
    EXPECT_EQ(letters[0].transform.map(letters[0].at).x(), deck.centerX);
    const QPointF second = letters[1].transform.map(letters[1].at);
    EXPECT_GT(second.x(), deck.centerX) << "reads clockwise";
    // Letters run on the circle midway between the label and hub radii.
    EXPECT_NEAR(std::hypot(second.x() - deck.centerX, second.y() - deck.centerY),
                (deck.labelRadius + deck.hubRadius) / 2, 1e-9);
}

/** The trace for a history, with the platter standing or posed. */
std::vector<DrawList::Lines> groove(const std::vector<float>& history, std::optional<double> pose,
                                    const DeckMotion* motion) {
    // Each trace is drawn as a recording, with no reduced motion and zero times. The result is one
    // Lines per colour and age path.
    return DeckMovingDrawing::groove(
        deck, DeckCanvasFrame{DeckState{DeckState::Recording{}}, history, motion, pose, false, 0, 0});
}

int segmentsOf(const DrawList::Lines& path) {
    return static_cast<int>(path.lines.size());
}

// Each case leaves every path empty: a single sample, an arm still swinging with no pose, or
// twenty samples of -60 silence.
TEST(DeckGroove, NoTraceWithoutTwoSamplesOrWithTheArmStillSwinging) {
    DeckMotion swinging;
    swinging.step(0, true, true, false);
    swinging.step(0.1, true, true, false); // arm at 0.45
    for (const auto& paths : {groove({-6}, 1.0, nullptr), groove({-6, -6, -6}, std::nullopt, &swinging),
                              groove(std::vector<float>(20, -60), 1.0, nullptr)})
        for (const auto& path : paths)
            EXPECT_TRUE(path.lines.empty());
}

TEST(DeckGroove, LevelsGoToPathsByLoudnessAndAgeWithGapsForSilence) {
    // Paths: green, lime, amber, red; even newer, odd older (beyond 0.6 of the trace).
    const struct {
        float level;
        int newer;
    } cases[] = {{-20, 0}, {-10, 2}, {-3, 4}, {-0.5f, 6}, {3, 6}};
    for (const auto& c : cases) {
        const auto paths = groove(std::vector<float>(11, c.level), 1.0, nullptr);
        // 11 samples: 19 half steps drawn (the first only starts the line); those older than 0.6 of the
        // trace, ages 9.5 down to 6.5 samples, go to the older path.
        EXPECT_EQ(segmentsOf(paths[static_cast<std::size_t>(c.newer)]), 12) << c.level;
        EXPECT_EQ(segmentsOf(paths[static_cast<std::size_t>(c.newer + 1)]), 7) << c.level;
    }
    // A lone -20 among silence yields only 3 segments in all.
    const auto paths = groove({-60, -60, -20, -60, -60}, 1.0, nullptr);
    // Only the half steps whose interpolated level lies above -60: the sample and the two halves beside it.
    int total = 0;
    for (const auto& path : paths)
        total += segmentsOf(path);
    EXPECT_EQ(total, 3);

    // The red path is 1.6 wide with bevelled joins. The older half of the trace fades to 0.4
    // against 0.95 for the newer.
    const auto& red = paths[6];
    EXPECT_EQ(red.colour, Palette::red());
    EXPECT_EQ(red.style.width, 1.6);
    EXPECT_EQ(red.style.join, Qt::BevelJoin);
    EXPECT_EQ(paths[1].opacity, 0.4);
    EXPECT_EQ(paths[0].opacity, 0.95);
}

TEST(DeckGroove, OnlyTheLastTenSecondsAreWoundOnAStandingPlatterAlongOneRadius) {
    DeckMotion standing;
    standing.step(0, false, true, true);
    std::vector<float> history(600, -20);
    const auto paths = groove(history, std::nullopt, &standing);
    // Of 600 samples only the last 300 are drawn, which is ten seconds at 30 per second. They make
    // 2 * 300 - 3 = 597 half steps, the same 2n - 3 as the 11-sample case's 19.
    EXPECT_EQ(segmentsOf(paths[0]) + segmentsOf(paths[1]), 2 * 300 - 3);
    // Every point lies on the stylus's radius, wobble apart.
    const QPointF stylus = deck.stylus(1);
    const double angle = std::atan2(stylus.y() - deck.centerY, stylus.x() - deck.centerX);
    for (const auto& path : {paths[0], paths[1]})
        for (const QLineF& line : path.lines)
            for (const QPointF p : {line.p1(), line.p2()})
                EXPECT_NEAR(std::atan2(p.y() - deck.centerY, p.x() - deck.centerX), angle, 0.02);
}

// In these drawings the ticks are the round-capped strokes, while the sweep's arcs are
// flat-capped.
std::vector<std::pair<QColor, double>> ticksOf(const DrawList& canvas) {
    std::vector<std::pair<QColor, double>> ticks;
    for (const auto& stroke : itemsOf<DrawList::Stroke>(canvas))
        if (stroke.style.cap == Qt::RoundCap)
            ticks.push_back({stroke.colour, stroke.opacity});
    return ticks;
}

TEST(DeckSecondsRing, TicksCountTheTakesSecondsOrThePlaybackPosition) {
    const auto frame = [](DeckState state, std::optional<double> pose, bool reduce, double seconds) {
        // Each frame has an empty history and no motion. `seconds` is the take's elapsed time, and
        // the last field (the sweep's clock) is 0.
        return DeckCanvasFrame{std::move(state), {}, nullptr, pose, reduce, seconds, 0};
    };
    const struct {
        DeckCanvasFrame frame;
        int current; // the chalk tick
        QColor before;
    } cases[] = {
        {frame({DeckState::Recording{}}, std::nullopt, false, 75.4), 15, Palette::red()},
        {frame({DeckState::Recording{}}, 1.0, false, 0), 34, Palette::red()},
        {frame({DeckState::Playing{30, 120, false}}, std::nullopt, false, 0), 15, Palette::lime()},
        {frame({DeckState::Playing{30, 0, false}}, std::nullopt, false, 0), 0, Palette::lime()},
    };
    for (const auto& c : cases) {
        const auto ticks = ticksOf(DeckMovingDrawing::canvas(deck, c.frame));
        ASSERT_EQ(ticks.size(), 60u);
        for (int i = 0; i < 60; ++i) {
            const auto& [colour, opacity] = ticks[static_cast<std::size_t>(i)];
            if (i < c.current)
                EXPECT_EQ(colour, c.before) << i;
            else if (i == c.current)
                EXPECT_EQ(colour, Palette::chalk()) << i;
            else
                EXPECT_TRUE(colour == Palette::grey() && opacity == 0.28) << i;
        }
    }
    // With reduced motion no chalk tick moves round, so all sixty take the recording's red.
    for (const auto& [colour, opacity] :
         ticksOf(DeckMovingDrawing::canvas(deck, frame({DeckState::Recording{}}, std::nullopt, true, 75.4))))
        EXPECT_EQ(colour, Palette::red()) << "reduced motion lights every tick";
    const auto idle =
        ticksOf(DeckMovingDrawing::canvas(deck, frame({DeckState::Ready{}}, std::nullopt, false, 0)));
    // While idle, tick 5 stands out at 0.5 opacity against 0.22 for tick 6.
    EXPECT_EQ(idle[5].second, 0.5);
    EXPECT_EQ(idle[6].second, 0.22);
}

TEST(DeckSweep, ListeningSweepsTheRimUnlessMotionIsReduced) {
    // The last frame field is the sweep's clock. Only flat-capped strokes are kept, which
    // separates the sweep from the round-capped ticks.
    const auto arcs = [](bool reduce, double seconds) {
        std::vector<DrawList::Stroke> sweep;
        for (const auto& stroke : itemsOf<DrawList::Stroke>(DeckMovingDrawing::canvas(
                 deck,
                 DeckCanvasFrame{
                     DeckState{DeckState::Listening{}}, {}, nullptr, std::nullopt, reduce, 0, seconds})))
            if (stroke.style.cap == Qt::FlatCap)
                sweep.push_back(stroke);
        return sweep;
    };
    EXPECT_TRUE(arcs(true, 0.6).empty());
    const auto sweep = arcs(false, 0.6); // a quarter of the way round: the head at 90 degrees
    // The sweep is a tail of 14 arcs fading from 0.7 at the head to 0.05. Its head is the end
    // point of the first arc.
    ASSERT_EQ(sweep.size(), 14u);
    EXPECT_NEAR(sweep[0].opacity, 0.7, 1e-12);
    EXPECT_NEAR(sweep[13].opacity, 0.05, 1e-12);
    const QPointF head = sweep[0].path.pointAtPercent(1);
    EXPECT_NEAR(head.x(), Angles::point(deck.centre(), deck.platterRadius, 90).x(), 0.01);
    EXPECT_NEAR(head.y(), Angles::point(deck.centre(), deck.platterRadius, 90).y(), 0.01);
}

TEST(DeckArm, TheArmCastsItsShadowAndLightsItsLampWhileRecording) {
    for (bool lit : {true, false}) {
        const DrawList arm = DeckMovingDrawing::arm(deck, lit);
        const auto layers = itemsOf<DrawList::BeginLayer>(arm);
        // Lit or not, the arm draws in two layers, and only the first carries the drop shadow.
        ASSERT_EQ(layers.size(), 2u);
        ASSERT_TRUE(layers[0].shadow);
        EXPECT_NEAR(layers[0].shadow->blur, 2.4, 1e-9);
        EXPECT_NEAR(layers[0].shadow->offset.x(), 2.8, 1e-9);
        EXPECT_NEAR(layers[0].shadow->offset.y(), 4.4, 1e-9);
        EXPECT_NEAR(layers[0].shadow->colour.alphaF(), 0.55, 0.01);
        const auto fills = itemsOf<DrawList::Fill>(arm);
        // The second fill is the lamp: fully opaque while lit and 0.22 otherwise.
        const QColor lamp = std::get<QColor>(fills[1].paint);
        EXPECT_NEAR(lamp.alphaF(), lit ? 1 : 0.22, 0.01);
    }
    EXPECT_EQ(DeckMovingDrawing::armTurnDegrees(deck, 0), 0);
    // At rest the arm is turned 25.1 degrees, which is its 115.1-degree angle less the 90 of the
    // upright position.
    EXPECT_NEAR(DeckMovingDrawing::armTurnDegrees(deck, 1), 25.1, 0.05);
}

} // namespace
} // namespace tolvane
