/*
 * Tests the knob coach gauge and the guide's stage and play marks through the DrawList items they
 * build. KnobCoachDrawing::draw is checked in a 224-square gauge whose centre is (112, 112). Its
 * strokes are read by position: 44 ring segments, then a faint zone arc, an optional hold arc, and
 * a pointer whose index moves up by one when the hold arc is present. angleOf turns item positions
 * into clockwise degrees around that centre, so expected angles can be compared against
 * KnobGauge's own values. GuideMarks tests cover colours, opacities, stroke styles and exact shape
 * bounds for each stage mark, and the play mark at rest and at full swell. Renders are saved as
 * artifacts.
 */
#include "ui/guide/GuideMarks.h"
#include "ui/guide/KnobCoachDrawing.h"
#include "ui/guide/KnobGauge.h"

#include "ui/fixtures/DrawListItems.h"
#include "ui/fixtures/Offscreen.h"
#include "ui/style/Palette.h"

#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace tolvane {
namespace {

using test::itemsOf;

const QSizeF gaugeSize(224, 224);

/** The angle, in degrees 0 to 360 clockwise from +x, of `point` about the gauge's centre. */
double angleOf(QPointF point) {
    // Because y grows downward, atan2 here runs clockwise: a point straight below the centre,
    // (112, 200), gives 90°, and one straight above, (112, 0), gives -90°, wrapped to 270°.
    const double degrees = std::atan2(point.y() - 112, point.x() - 112) * 180 / std::numbers::pi;
    return degrees < 0 ? degrees + 360 : degrees;
}

void save(const DrawList& list, QSizeF size, const std::string& name) {
    test::saveArtifact(test::renderPainting(size.toSize(),
                                            [&](QPainter& painter) {
                                                painter.fillRect(QRectF(QPointF(), size), Palette::plate());
                                                list.paint(painter);
                                            }),
                       name);
}

TEST(KnobCoachDrawing, RingPointerAndZoneFollowTheLevelAndHold) {
    const struct {
        double level;
        LevelAdvice advice;
        double held;
        int lit;
        // The sweep runs clockwise from 135° at -60 dB to 45° at 0 dB. At -30 the pointer is a
        // quarter of the way round, 135 + 67.5 = 202.5°, and 11 of the 44 segments are lit.
        double pointer;     ///< degrees, 0 to 360
        double progressEnd; ///< degrees of the hold arc's end; 0 for none
    } cases[] = {
        {-60, LevelAdvice::silent, 0, 0, 135, 0},
        {-30, LevelAdvice::quiet, 0, 11, 202.5, 0},
        {-13, LevelAdvice::good, 0.5, 27, KnobGauge::zoneStartDegrees(),
         (KnobGauge::zoneStartDegrees() + KnobGauge::zoneEndDegrees()) / 2},
        {-4.5, LevelAdvice::locked, 0.2, 38, KnobGauge::zoneEndDegrees() - 360, KnobGauge::zoneEndDegrees()},
        {0, LevelAdvice::clipping, 0, 44, 45, 0},
    };
    for (const auto& c : cases) {
        const DrawList list = KnobCoachDrawing::draw(c.level, c.advice, c.held, 0, gaugeSize);
        const auto strokes = itemsOf<DrawList::Stroke>(list);
        int lit = 0;
        for (int i = 0; i < 44; ++i) {
            const auto& segment = strokes[i];
            EXPECT_EQ(segment.colour, colourOf(KnobGauge::segmentTone(i)));
            const bool on = segment.opacity == 1;
            lit += on;
            // Lit segments are 0.05 × 224 = 11.2 wide; unlit ones are 0.032 × 224 = 7.168 wide and
            // have an opacity other than 1.
            EXPECT_DOUBLE_EQ(segment.style.width, on ? 0.05 * 224 : 0.032 * 224);
            EXPECT_EQ(segment.style.cap, Qt::FlatCap);
        }
        EXPECT_EQ(lit, c.lit) << c.level;

        // The faint zone arc, then the hold's part of it when there is one.
        EXPECT_EQ(strokes[44].opacity, 0.3);
        EXPECT_NEAR(angleOf(strokes[44].path.elementAt(0)), KnobGauge::zoneStartDegrees(), 0.02);
        const bool progress = c.progressEnd != 0;
        if (progress) {
            EXPECT_EQ(strokes[45].opacity, 1);
            // Qt approximates arcs by curves: their ends sit within a hundredth of a degree.
            EXPECT_NEAR(angleOf(strokes[45].path.currentPosition()), std::fmod(c.progressEnd, 360), 0.02)
                << c.level;
        }
        const auto& pointer = strokes[progress ? 47 : 46];
        EXPECT_EQ(pointer.colour, colourOf(LevelAdvices::look(c.advice).tone)) << c.level;
        EXPECT_NEAR(angleOf(pointer.path.elementAt(1)), c.pointer, 1e-6) << c.level;
        // The pointer's tip sits at 0.86 of the 0.27 × 224 radius, about 52.0 from the centre.
        EXPECT_NEAR(std::hypot(pointer.path.elementAt(1).x - 112, pointer.path.elementAt(1).y - 112),
                    0.86 * 0.27 * 224, 1e-9);
    }
}

TEST(KnobCoachDrawing, ChevronsOnlyWhenTheKnobShouldTurn) {
    for (const auto advice :
         {LevelAdvice::noSource, LevelAdvice::silent, LevelAdvice::quiet, LevelAdvice::good, LevelAdvice::hot,
          LevelAdvice::clipping, LevelAdvice::locked}) {
        // Chevrons are recognised as the only strokes with round joins, and are compared one for
        // one with what KnobGauge::chevrons gives for the same advice and phase 0.4.
        const DrawList list = KnobCoachDrawing::draw(-20, advice, 0, 0.4, gaugeSize);
        std::vector<DrawList::Stroke> chevrons;
        for (const auto& stroke : itemsOf<DrawList::Stroke>(list))
            if (stroke.style.join == Qt::RoundJoin)
                chevrons.push_back(stroke);
        const auto expected = KnobGauge::chevrons(advice, 0.4);
        ASSERT_EQ(chevrons.size(), expected.size());
        // (0.27 + 0.052) × 224 = 72.128 from the centre.
        const double tipRadius = 0.27 * 224 + 0.052 * 224;
        for (std::size_t k = 0; k < chevrons.size(); ++k) {
            const QPointF tip = chevrons[k].path.elementAt(1);
            EXPECT_NEAR(angleOf(tip), std::fmod(expected[k].tipDegrees, 360), 1e-6);
            EXPECT_NEAR(std::hypot(tip.x() - 112, tip.y() - 112), tipRadius, 1e-9);
            EXPECT_NEAR(chevrons[k].opacity, expected[k].opacity, 1e-12);
            EXPECT_EQ(chevrons[k].colour, colourOf(LevelAdvices::look(advice).tone));
        }
    }
    // A zero-size gauge yields no items.
    EXPECT_TRUE(KnobCoachDrawing::draw(-20, LevelAdvice::quiet, 0, 0, QSizeF(0, 0)).items.empty());
}

TEST(KnobCoachDrawing, RendersEachAdvice) {
    const struct {
        const char* name;
        double level;
        LevelAdvice advice;
        double held;
    } states[] = {{"quiet", -24, LevelAdvice::quiet, 0.4}, {"good", -8, LevelAdvice::good, 0.6},
                  {"hot", -2.5, LevelAdvice::hot, 0},      {"clipping", 0, LevelAdvice::clipping, 0},
                  {"locked", -7, LevelAdvice::locked, 1},  {"no-source", -60, LevelAdvice::noSource, 0}};
    for (const auto& s : states) {
        const DrawList list = KnobCoachDrawing::draw(s.level, s.advice, s.held, 0.5, gaugeSize);
        save(list, gaugeSize, std::string("knob-coach-") + s.name);
        // Nothing reaches past the zone arc's outer edge: thick arcs grow no miter spikes.
        const QImage wide = test::renderPainting(QSize(424, 424), [&](QPainter& painter) {
            painter.translate(100, 100);
            list.paint(painter);
        });
        // With the drawing moved 100 into a 424 canvas, its centre is at 212. The outer edge of
        // the zone arc lies (0.44 + 0.045) × 224 = 108.64 out, plus 2 and 1 of allowance, for
        // 111.64 in all.
        const double reach = (0.44 + 0.045) * 224 + 2 + 1;
        EXPECT_TRUE(QRectF(212 - reach, 212 - reach, 2 * reach, 2 * reach).contains(test::inkBounds(wide)))
            << s.name;
    }
}

TEST(GuideMarks, StageMarksByKindAndState) {
    const struct {
        GuideStage kind;
        const char* name;
        // The marks fill a 16-square area 3 in from each edge of the canvas.
        QRectF bounds; ///< of the shape in a 22 by 22 canvas
    } cases[] = {
        {GuideStage::pick, "pick", QRectF(3, 3 + 3.2, 16, 9.6)},
        {GuideStage::plug, "plug", QRectF(11 - 3.2, 3 + 0.96, 6.4, 16 - 0.96)},
        {GuideStage::play, "play", QRectF(3 + 4.48, 3 + 1.92, 16 - 4.48 - 1.92, 16 - 3.84)},
        {GuideStage::level, "level", QRectF(3 + 1.6, 3 + 1.6, 12.8, 12.8)},
    };
    for (const auto& c : cases) {
        for (const bool reached : {true, false}) {
            const DrawList list = GuideMarks::stageMark(c.kind, reached, QSizeF(22, 22));
            ASSERT_EQ(list.items.size(), 1u);
            const auto& stroke = std::get<DrawList::Stroke>(list.items[0]);
            EXPECT_EQ(stroke.colour, reached ? Palette::lime() : Palette::grey()) << c.name;
            EXPECT_EQ(stroke.opacity, reached ? 1 : 0.55) << c.name;
            // Both states share one stroke style: width 2 with round caps and joins.
            EXPECT_EQ(stroke.style, (StrokeStyle{2, Qt::RoundCap, Qt::RoundJoin, 10}));
            const QRectF bounds = stroke.path.boundingRect();
            EXPECT_NEAR(bounds.left(), c.bounds.left(), 1e-9) << c.name;
            EXPECT_NEAR(bounds.top(), c.bounds.top(), 1e-9) << c.name;
            EXPECT_NEAR(bounds.right(), c.bounds.right(), 1e-9) << c.name;
            EXPECT_NEAR(bounds.bottom(), c.bounds.bottom(), 1e-9) << c.name;
        }
        // Each kind is also saved at the side used for a reached mark.
        const double side = GuideMarks::stageMarkSide(true);
        save(GuideMarks::stageMark(c.kind, true, QSizeF(side, side)), QSizeF(side, side),
             std::string("stage-mark-") + c.name);
    }
    EXPECT_EQ(GuideMarks::stageMarkSide(false), 22);
    // A 6 by 6 canvas is too small, and nothing is drawn.
    EXPECT_TRUE(GuideMarks::stageMark(GuideStage::play, true, QSizeF(6, 6)).items.empty());
}

TEST(GuideMarks, PlayMarkSwellsAndRests) {
    const QSizeF frame(70, 84);
    const struct {
        double pulse;
        QRectF triangle;
    } cases[] = {{0, QRectF(QPointF(8.2, 9.04), QPointF(61.8, 74.96))},
                 {1, QRectF(QPointF(4, 4), QPointF(66, 80))}};
    for (const auto& c : cases) {
        const DrawList list = GuideMarks::playMark(c.pulse, frame);
        // A lime fill, then its outline over it, share one triangle.
        ASSERT_EQ(list.items.size(), 2u);
        const auto& fill = std::get<DrawList::Fill>(list.items[0]);
        const auto& stroke = std::get<DrawList::Stroke>(list.items[1]);
        for (const QRectF got : {fill.path.boundingRect(), stroke.path.boundingRect()}) {
            EXPECT_NEAR(got.left(), c.triangle.left(), 1e-9);
            EXPECT_NEAR(got.top(), c.triangle.top(), 1e-9);
            EXPECT_NEAR(got.right(), c.triangle.right(), 1e-9);
            EXPECT_NEAR(got.bottom(), c.triangle.bottom(), 1e-9);
        }
        EXPECT_EQ(std::get<QColor>(fill.paint), Palette::lime());
        EXPECT_EQ(stroke.style, (StrokeStyle{8, Qt::FlatCap, Qt::RoundJoin, 10}));
    }
    // The swell peaks at 0.125 and is back to 0 by 0.375. It stays at 0 whenever reduced motion is
    // on or the first flag is false.
    EXPECT_DOUBLE_EQ(GuideMarks::playPulse(true, false, 0.125), 1) << "the top of a swell";
    EXPECT_EQ(GuideMarks::playPulse(true, false, 0.375), 0) << "the trough between swells";
    EXPECT_EQ(GuideMarks::playPulse(true, true, 0.125), 0) << "reduced motion rests";
    EXPECT_EQ(GuideMarks::playPulse(false, false, 0.125), 0) << "a heard source rests";
    save(GuideMarks::playMark(0, frame), frame, "play-mark");
    EXPECT_TRUE(GuideMarks::playMark(0, QSizeF(0, 0)).items.empty());
}

} // namespace
} // namespace tolvane
