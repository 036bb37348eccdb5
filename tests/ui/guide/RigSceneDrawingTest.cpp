/*
 * Checks how a rig scene is drawn. RigSceneDrawing::draw takes a RigScene, a time and a size, and
 * returns a DrawList of fills, strokes and texts placed by RigSceneLayout. The tests read that
 * list back with itemsOf, pulsesOf and textOf. They check which stops and sockets are lit, how
 * cable opacity and pulses follow the signal, and where plugs rest. They also check that the time
 * returned by timeAt freezes under reduced motion or in a frozen scene. One test paints every rig
 * offscreen and saves the images as artifacts.
 */
#include "ui/guide/RigSceneDrawing.h"

#include "setup/SetupGuide.h"
#include "support/ManualExecutor.h"
#include "ui/fixtures/DrawListItems.h"
#include "ui/fixtures/Offscreen.h"
#include "ui/guide/GuideFlow.h"
#include "ui/guide/RigSceneLayout.h"
#include "ui/style/Palette.h"

#include <QPainter>

#include <gtest/gtest.h>

namespace tolvane {
namespace {

using test::itemsOf;

// The no-room test is the only one that draws at another size.
const QSizeF sceneSize(828, 290);

RigScene sceneOf(const char* id, std::optional<std::int64_t> current, std::int64_t done, double signal = 0) {
    return RigScene{*SetupGuide::findRig(id), current, done, signal, std::nullopt, 0};
}

/** The centres of the pulses: chalk fills. */
std::vector<QPointF> pulsesOf(const DrawList& list) {
    std::vector<QPointF> centres;
    for (const auto& fill : itemsOf<DrawList::Fill>(list))
        if (std::get<QColor>(fill.paint) == Palette::chalk() && fill.opacity == 1)
            centres.push_back(fill.path.boundingRect().center());
    return centres;
}

// Returns the first text item whose words match exactly, or null, so that a missing label fails
// the assertion.
const DrawList::Text* textOf(const DrawList& list, const QString& words) {
    for (const auto& item : list.items)
        if (const auto* text = std::get_if<DrawList::Text>(&item); text && text->text == words)
            return text;
    return nullptr;
}

TEST(RigScene, RendersEveryRig) {
    // Each rig as the guide shows it on its first cable; a rig without cables as it plays.
    for (const Rig& rig : SetupGuide::rigs()) {
        const auto cables = rig.cableSteps();
        // A rig with no cable steps is drawn as playing, with done at the full path length and a
        // signal of 0.8. Every other rig shows its first cable being plugged.
        const RigScene scene =
            cables.empty() ? RigScene{rig, std::nullopt, std::int64_t(rig.path.size()), 0.8, std::nullopt, 0}
                           : RigScene{rig, cables[0], cables[0], 0, std::nullopt, 0};
        const DrawList list = RigSceneDrawing::draw(scene, scene.timeAt(true, 0), sceneSize);
        const QImage image = test::renderPainting(sceneSize.toSize(), [&](QPainter& painter) {
            painter.fillRect(QRectF(QPointF(), sceneSize), Palette::plate());
            list.paint(painter);
        });
        test::saveArtifact(image, "rig-scene-" + rig.id);
    }
    RigScene playing = sceneOf("controller-tablet", std::nullopt, 4, 0.9);
    // With frozenAt set, timeAt ignores the clock value of 99 and the scene is drawn at 0.3 s.
    playing.frozenAt = 0.3;
    const DrawList list = RigSceneDrawing::draw(playing, playing.timeAt(false, 99), sceneSize);
    test::saveArtifact(test::renderPainting(sceneSize.toSize(),
                                            [&](QPainter& painter) {
                                                painter.fillRect(QRectF(QPointF(), sceneSize),
                                                                 Palette::plate());
                                                list.paint(painter);
                                            }),
                       "rig-scene-controller-tablet-playing");
}

TEST(RigScene, NamesAndSocketLabelsFollowTheCableBeingPlugged) {
    // Plugging cable 1 of this rig lights the names of the second and third stops in chalk; the
    // other two stay grey.
    const RigScene scene = sceneOf("controller-tablet", 1, 1);
    const DrawList list = RigSceneDrawing::draw(scene, 0.6, sceneSize);
    const auto layout = RigSceneLayout::of(scene.rig, 1, 1, sceneSize);

    const struct {
        const char* name;
        bool lit;
    } stops[] = {{"Tablet or phone", false},
                 {"Controller", true},
                 {"USB audio interface", true},
                 {"This computer", false}};
    for (std::size_t i = 0; i < 4; ++i) {
        const auto* text = textOf(list, stops[i].name);
        ASSERT_TRUE(text) << stops[i].name;
        EXPECT_EQ(text->colour, stops[i].lit ? Palette::chalk() : Palette::grey()) << stops[i].name;
        // Each name is centred over its stop, 16 px above the stop's top edge.
        EXPECT_EQ(text->at, QPointF(layout.stops[i].rect.center().x(), layout.stops[i].rect.top() - 16));
        EXPECT_EQ(text->font, (FontSpec{FontFace::system, 13, FontWeight::semibold}));
    }

    const auto* out = textOf(list, "MASTER OUT");
    const auto* into = textOf(list, "LINE IN");
    ASSERT_TRUE(out && into);
    const auto& cable = layout.cables[1];
    EXPECT_EQ(out->colour, Palette::lime()) << "the current cable's sockets are lit";
    EXPECT_EQ(out->anchor, TextAnchor::leading);
    // Socket labels sit 16 px below the cable ends and are pushed inward by labelShift + 10:
    // leading from p0, trailing back from p3.
    EXPECT_EQ(out->at, cable.curve.p0 + QPointF(cable.labelShift + 10, 16));
    EXPECT_EQ(into->anchor, TextAnchor::trailing);
    EXPECT_EQ(into->at, cable.curve.p3 + QPointF(-cable.labelShift - 10, 16));
    EXPECT_EQ(out->font, (FontSpec{FontFace::condensed, 15}));
    // A socket label on a cable still waiting stays grey.
    const auto* waiting = textOf(list, "USB");
    ASSERT_TRUE(waiting);
    EXPECT_EQ(waiting->colour, Palette::grey());

    EXPECT_EQ(scene.accessibilityLabel(),
              "Tablet or phone, then Controller, then USB audio interface, then This computer");
}

// Cable opacity is 0.55 plus 0.45 times the signal: 0.02 gives 0.559 and 0.021 gives 0.55945.
// Pulses need a signal above 0.02, so 0.02 shows none and 0.021 shows three.
TEST(RigScene, CablesByStateAndSignal) {
    const struct {
        const char* what;
        double signal;
        double opacity;
        std::size_t pulses;
    } cases[] = {{"no signal", 0, 0.55, 0},
                 {"0.02 shows no pulses", 0.02, 0.559, 0},
                 {"just above shows three", 0.021, 0.55945, 3},
                 {"full signal", 1, 1, 3}};
    for (const auto& c : cases) {
        const DrawList list =
            RigSceneDrawing::draw(sceneOf("controller-mac", std::nullopt, 2, c.signal), 0.3, sceneSize);
        const auto strokes = itemsOf<DrawList::Stroke>(list);
        // The lit cable is found by its stroke width of 3 and its lime colour.
        const auto cable = std::find_if(strokes.begin(), strokes.end(), [](const auto& s) {
            return s.style.width == 3 && s.colour == Palette::lime();
        });
        ASSERT_NE(cable, strokes.end()) << c.what;
        EXPECT_NEAR(cable->opacity, c.opacity, 1e-12) << c.what;
        EXPECT_EQ(pulsesOf(list).size(), c.pulses) << c.what;
    }

    // The plug being pushed in reaches the far end at 1.43 s and rests there.
    const auto layout = RigSceneLayout::of(sceneOf("club", 1, 1).rig, 1, 1, sceneSize);
    const QPointF farEnd = layout.cables[1].curve.p3;
    for (const double time : {1.43, 2.5}) {
        const auto fills =
            itemsOf<DrawList::Fill>(RigSceneDrawing::draw(sceneOf("club", 1, 1), time, sceneSize));
        const bool atFarEnd = std::any_of(fills.begin(), fills.end(), [&](const auto& fill) {
            // The plug is an 8 by 11 box, 4 px either side of the cable end and starting 5 px
            // above it.
            return fill.path.boundingRect() == QRectF(farEnd.x() - 4, farEnd.y() - 5, 8, 11);
        });
        EXPECT_TRUE(atFarEnd) << time;
    }
    const auto waitingFills =
        itemsOf<DrawList::Fill>(RigSceneDrawing::draw(sceneOf("club", 0, 0), 0, sceneSize));
    // With nothing plugged yet at time 0, the last fill drawn is the waiting cable's plug, grey at
    // half opacity.
    EXPECT_EQ(std::get<QColor>(waitingFills.back().paint), Palette::grey());
    EXPECT_EQ(waitingFills.back().opacity, 0.5) << "a waiting cable's plug is dim";
}

TEST(RigScene, PulsesTravelWithinAStageAndStandStillUnderReducedMotion) {
    ManualExecutor clock;
    GuideFlow flow(clock, "club", 1);
    EXPECT_EQ(flow.scene(true, {})->current, 1) << "the plug stage hands the cable being plugged";
    // advanceCable moves from the plug stage to play, after which no cable is current and the
    // scene counts three done.
    flow.advanceCable();
    ASSERT_EQ(flow.stage(), GuideStage::play);
    auto scene = *flow.scene(true, {-6, -8, -6, -8});
    EXPECT_EQ(scene.current, std::nullopt);
    EXPECT_EQ(scene.done, 3);
    EXPECT_DOUBLE_EQ(scene.signal, 0.81);

    // The guide evaluates again on every meter tick; the scene's time goes on regardless.
    clock.advance(0.3);
    // timeAt(false, t) follows the clock, so the pulses drawn at 0.3 s and at 0.7 s differ.
    const auto early =
        pulsesOf(RigSceneDrawing::draw(scene, scene.timeAt(false, clock.monotonicSeconds()), sceneSize));
    clock.advance(0.4);
    const auto later =
        pulsesOf(RigSceneDrawing::draw(scene, scene.timeAt(false, clock.monotonicSeconds()), sceneSize));
    ASSERT_EQ(early.size(), 6u) << "three pulses on each of two connected cables";
    EXPECT_NE(early, later);
    EXPECT_TRUE(scene.moves(false));

    // timeAt(true, ...) holds the time still, so the pulses match across 0.4 s.
    const auto still =
        pulsesOf(RigSceneDrawing::draw(scene, scene.timeAt(true, clock.monotonicSeconds()), sceneSize));
    clock.advance(0.4);
    EXPECT_EQ(pulsesOf(RigSceneDrawing::draw(scene, scene.timeAt(true, clock.monotonicSeconds()), sceneSize)),
              still);
    EXPECT_FALSE(scene.moves(true));
    // A frozen scene stops moving even with motion allowed, and timeAt returns the frozen time for
    // any clock value.
    scene.frozenAt = 2;
    EXPECT_FALSE(scene.moves(false));
    EXPECT_EQ(scene.timeAt(false, 123), 2);
}

TEST(RigScene, NoRoomDrawsNothing) {
    // A zero size, a width of 100 px and a zero height each give an empty list, even at full
    // signal.
    for (const QSizeF size : {QSizeF(0, 0), QSizeF(100, 290), QSizeF(828, 0)})
        EXPECT_TRUE(RigSceneDrawing::draw(sceneOf("producer", 0, 0, 1), 1, size).items.empty())
            << size.width() << "x" << size.height();
}

} // namespace
} // namespace tolvane
