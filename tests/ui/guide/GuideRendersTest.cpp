// Each stage of the guide as the window shows it, for a person to judge: saved as PNG files under
// artifacts/ui/, drawn still (reduced motion) on a fixed grain. A few probes check what a render
// alone can show.

#include "ui/guide/GuideRig.h"

#include "ui/controls/FaceplateGrain.h"
#include "ui/fixtures/Offscreen.h"
#include "ui/guide/GuideSheet.h"
#include "ui/guide/LevelPanel.h"
#include "ui/guide/ListenPanel.h"
#include "ui/guide/PanelKey.h"
#include "ui/guide/PlugPanel.h"
#include "ui/style/Palette.h"

#include <QPushButton>

namespace tolvane {
namespace {

// Settles first so the render shows the current stage, draws the view at its smallest size, saves
// it under `name` and hands the image to the probes.
QImage render(test::GuideRig& guide, const std::string& name) {
    guide.settle();
    const QImage image = test::renderWidget(*guide.view, GuideView::minimumSize);
    test::saveArtifact(image, name);
    return image;
}

/** The key's lamp, in the middle of its capsule. */
QColor lampOf(const QImage& image, const PanelKey* key) {
    // The key's top centre, in the coordinates of its window, which is the guide view being
    // rendered.
    const QPoint at = key->mapTo(key->window(), QPoint(key->width() / 2, 0));
    // Scans down the key's upper half for the first strongly coloured pixel (saturation runs 0 to
    // 255), the lamp among the faceplate's greys; a key with no such pixel yields an invalid
    // colour, which then fails the comparison.
    for (int y = at.y(); y < at.y() + key->height() / 2; ++y)
        if (test::pixelAt(image, at.x(), y).saturation() > 100)
            return test::pixelAt(image, at.x(), y + 2); // the capsule's edge row is blended

    return {};
}

TEST(GuideRenders, PickerAndSidePages) {
    ASSERT_TRUE(FaceplateGrain::fixSeed(test::GuideRig::grainSeed));
    test::GuideRig guide;
    GuideView& view = guide.open();
    // Hovers the second tile so the picker's render shows a lit tile.
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QCoreApplication::sendEvent(view.picker()->tiles()[1], &enter);
    render(guide, "guide-picker");

    // The basics page, then Done, then the permissions page, each rendered in turn.
    guide.press(view.picker()->links()[0]);
    render(guide, "guide-page-basics");
    guide.press(view.sheet()->doneButton());
    guide.press(view.picker()->links()[1]);
    const QImage permissions = render(guide, "guide-page-permissions");
    const QRect panel = view.sheet()->panel()->geometry();
    // Samples 8 px in from the panel's lower-left corner and allows a difference of 3 from the
    // plate colour.
    EXPECT_TRUE(test::sameColour(test::pixelAt(permissions, panel.left() + 8, panel.bottom() - 8),
                                 Palette::plate(), 3))
        << "the page lies on the darkest colour";
}

TEST(GuideRenders, CablesOneAtATimeAndNoCable) {
    ASSERT_TRUE(FaceplateGrain::fixSeed(test::GuideRig::grainSeed));
    test::GuideRig tablet;
    GuideView& view = tablet.open("controller-tablet", 1);
    render(tablet, "guide-plug-first-cable");
    // Pressing the key moves on to the tablet's second cable, and its lamp must read lime in the
    // render.
    tablet.press(view.plugPanel()->key());
    const QImage second = render(tablet, "guide-plug-second-cable");
    EXPECT_TRUE(test::sameColour(lampOf(second, view.plugPanel()->key()), Palette::lime(), 6));

    test::GuideRig app;
    app.open("app-only", 1);
    render(app, "guide-plug-no-cable");
    app.view->plugPanel()->showNotes();
    app.settle();
    ASSERT_NE(app.view->plugPanel()->notes(), nullptr);
    // The notes popup is drawn apart from the view, at its own size.
    test::saveArtifact(
        test::renderWidget(*app.view->plugPanel()->notes(), app.view->plugPanel()->notes()->size()),
        "guide-plug-notes");

    test::GuideRig controller;
    controller.open("controller-mac", 1);
    render(controller, "guide-plug-controller");
    controller.view->plugPanel()->showNotes();
    controller.settle();
    QWidget* notes = controller.view->plugPanel()->notes();
    ASSERT_NE(notes, nullptr);
    test::saveArtifact(test::renderWidget(*notes, notes->size()), "guide-plug-controller-notes");
}

TEST(GuideRenders, ListeningHearingAndBlocked) {
    ASSERT_TRUE(FaceplateGrain::fixSeed(test::GuideRig::grainSeed));
    test::GuideRig guide;
    GuideView& view = guide.open("controller-mac", 2);
    // Advancing by zero lets the first detection start, so the key's lamp shows amber.
    guide.advance(0);
    const QImage listening = render(guide, "guide-listen-listening");
    EXPECT_TRUE(test::sameColour(lampOf(listening, view.listenPanel()->key()), Palette::amber(), 6));
    // Lets that detection run out before a source is set.
    guide.advance(1.5);

    guide.select("usb", "DDJ-400");
    guide.hold(-60);
    render(guide, "guide-listen-silent");
    guide.hold(-14, 1);
    render(guide, "guide-listen-heard");

    // Withdrawing the microphone permission gives the blocked state on the same stage.
    guide.model->setMicrophoneAllowed(false);
    render(guide, "guide-listen-blocked");
}

TEST(GuideRenders, CoachingHoldingAndLocked) {
    ASSERT_TRUE(FaceplateGrain::fixSeed(test::GuideRig::grainSeed));
    test::GuideRig guide;
    GuideView& view = guide.open("turntables", 3);
    render(guide, "guide-level-no-source");
    guide.select("usb", "DDJ-400");
    // From quiet to hot, then into the zone: the -8 readings are spread over 1.5 + 1.5 = 3 s,
    // which brings the lock.
    guide.hold(-26, 1);
    render(guide, "guide-level-quiet");
    guide.hold(-2, 2);
    render(guide, "guide-level-hot");
    guide.hold(-8, 3);
    guide.advance(1.5);
    guide.hold(-8, 4);
    render(guide, "guide-level-holding");
    guide.advance(1.5);
    guide.hold(-8, 5);
    const QImage locked = render(guide, "guide-level-locked");
    // The finish key only shows once the coach has locked, so its lamp is probed only if it is
    // visible.
    ASSERT_TRUE(view.levelPanel()->finishKey()->isVisible());
    EXPECT_TRUE(test::sameColour(lampOf(locked, view.levelPanel()->finishKey()), Palette::lime(), 6));
}

} // namespace
} // namespace tolvane
