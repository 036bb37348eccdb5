// The setup guide by keyboard alone: the Tab walk of its stages with names and rings, Return on
// the focused key only, where the focus goes when the stage changes, and Escape on its sheets, its
// notes and its window.

#include "ui/guide/GuideRig.h"
#include "ui/guide/GuideSheet.h"
#include "ui/guide/LevelPanel.h"
#include "ui/guide/ListenPanel.h"
#include "ui/guide/PanelKey.h"
#include "ui/guide/PlugPanel.h"
#include "ui/guide/TextLink.h"

#include "ui/controls/FocusPlace.h"
#include "ui/controls/FocusStop.h"
#include "ui/controls/SymbolButton.h"

#include "ui/fixtures/Keyboard.h"
#include "ui/fixtures/Offscreen.h"

#include <QApplication>
#include <QPushButton>

#include <gtest/gtest.h>

namespace tolvane {
namespace {

// `view` is initialised before the constructor body runs, so it is open when it is activated and
// can take keys and focus from the start.
struct KeyboardGuide : test::GuideRig {
    GuideView& view = open();

    KeyboardGuide() {
        view.activateWindow();
        settle();
    }

    // Settles after each key, so stage changes and focus moves have landed before the next
    // assertion.
    void key(int key) {
        test::pressKey(view, key);
        settle();
    }
};

TEST(GuideKeyboard, TabWalksEachStageInReadingOrderAndEveryStopShowsItsRing) {
    KeyboardGuide guide;
    EXPECT_EQ(QApplication::focusWidget(), &guide.view) << "no key is focused before Tab";
    // The ten stops of the picker stage in reading order. Skip setup comes first, and the two last
    // entries are the guide's links rather than rigs.
    const std::vector<std::string> rigs{"Skip setup",
                                        "Controller, DJ app on this computer",
                                        "Controller, DJ app on a tablet or phone",
                                        "Mixer with CDJs or media players",
                                        "Standalone unit, no laptop",
                                        "Turntables and a mixer, with or without DVS",
                                        "DJ app on this computer, no hardware",
                                        "Producer: a DAW, synths or a hardware mixer",
                                        "Levels, interfaces, hum",
                                        "Permissions"};
    const auto walk = test::tabWalk(guide.view, rigs.front());
    EXPECT_EQ(test::names(walk), rigs);
    for (const auto& stop : walk)
        EXPECT_TRUE(stop.ringShows) << stop.name;

    guide.pick("controller-tablet");
    // The plug stage has four stops, starting at its main key.
    const auto cables = test::tabWalk(guide.view, "PLUGGED IN");
    EXPECT_EQ(test::names(cables),
              (std::vector<std::string>{"PLUGGED IN", "Good to know", "Back", "Skip setup"}));
    for (const auto& stop : cables)
        EXPECT_TRUE(stop.ringShows) << stop.name;
    // Focus is left on Back, so the saved image shows that key's ring.
    ASSERT_TRUE(test::focusByTab(guide.view, "Back"));
    test::saveArtifact(guide.view.grab().toImage(), "guide-focus-back");
}

TEST(GuideKeyboard, ReturnWithNoKeyFocusedPicksNoRig) {
    // The rigs' tiles are keys too, but none of them is a panel's default key.
    KeyboardGuide guide;
    ASSERT_EQ(QApplication::focusWidget(), &guide.view);
    guide.key(Qt::Key_Return);
    EXPECT_NE(guide.view.picker(), nullptr) << "still the rigs";
    // Ten stops can only be the picker stage, so no rig was taken.
    EXPECT_EQ(test::names(test::tabWalk(guide.view, "Skip setup")).size(), 10u);
}

TEST(GuideKeyboard, ReturnPressesTheFocusedKeyAndEscapeClosesTheSheetItOpened) {
    KeyboardGuide guide;
    guide.pick("controller-tablet");
    ASSERT_TRUE(test::focusByTab(guide.view, "Back"));
    // PLUGGED IN is the panel's default key, yet Return reaches only the focused key, Back.
    guide.key(Qt::Key_Return);
    const auto back = test::names(test::tabWalk(guide.view, "Skip setup"));
    EXPECT_EQ(back.size(), 10u) << "Back, not the default PLUGGED IN, was pressed: the rigs again";

    ASSERT_TRUE(test::focusByTab(guide.view, "Levels, interfaces, hum"));
    guide.key(Qt::Key_Space);
    ASSERT_NE(guide.view.sheet(), nullptr);
    const auto sheetWalk = test::tabWalk(guide.view, "Done");
    EXPECT_EQ(test::names(sheetWalk).front(), "Done");
    for (const auto& stop : sheetWalk)
        EXPECT_TRUE(stop.ringShows) << stop.name;
    test::saveArtifact(guide.view.grab().toImage(), "guide-sheet-focus-done");
    // Opening the sheet hands the focus to its Done button, the first stop of its walk.
    ASSERT_EQ(QApplication::focusWidget(), guide.view.sheet()->doneButton());
    EXPECT_TRUE(test::paintsNoFocusOfItsOwn(*guide.view.sheet()->doneButton())) << "only the ring shows it";
    guide.key(Qt::Key_Escape);
    EXPECT_EQ(guide.view.sheet(), nullptr);
    // Closing the sheet returns the focus to the link that opened it.
    EXPECT_EQ(test::focusName(), "Levels, interfaces, hum") << "the focus goes back where it was";
}

TEST(GuideKeyboard, AStageChangeByTheKeyboardFocusesTheStagesMainKeyAndNeverBackOrSkip) {
    KeyboardGuide guide;
    guide.select("usb", "DDJ-400");
    const auto stage = [&] { return guide.view.flow().stage(); };
    // Tab Tab Space picks a rig; a later Space plugs the cable in rather than going back.
    guide.key(Qt::Key_Tab);
    guide.key(Qt::Key_Tab);
    ASSERT_EQ(test::focusName(), "Controller, DJ app on this computer");
    guide.key(Qt::Key_Space);
    ASSERT_EQ(stage(), GuideStage::plug);
    EXPECT_EQ(test::focusName(), "PLUGGED IN");
    guide.pause();
    guide.key(Qt::Key_Space);
    ASSERT_EQ(stage(), GuideStage::play);
    EXPECT_EQ(test::focusName(), "NEXT");
    guide.pause();
    guide.key(Qt::Key_Space);
    ASSERT_EQ(stage(), GuideStage::level);
    // At the level stage the focus place is held within the view but for no key, because FINISH
    // appears only once the level locks.
    EXPECT_TRUE(FocusPlace::holdsIn(guide.view) && !FocusPlace::heldFor(guide.view))
        << "no key before the lock: nothing until Tab";

    // Back, by the keyboard, all the way: each stage's main key, the rig that stays chosen last.
    const std::pair<GuideStage, const char*> back[] = {
        {GuideStage::play, "NEXT"},
        {GuideStage::plug, "PLUGGED IN"},
        {GuideStage::pick, "Controller, DJ app on this computer"}};
    // Each Back lands on the main key of the stage it returns to, with its ring shown. The last
    // Back goes to the picker and focuses the rig that is still chosen.
    for (const auto& [to, focused] : back) {
        ASSERT_TRUE(test::focusByTab(guide.view, "Back"));
        guide.key(Qt::Key_Return);
        ASSERT_EQ(stage(), to);
        EXPECT_EQ(test::focusName(), focused);
        EXPECT_FALSE(FocusStop::shownRing(*QApplication::focusWidget()).isEmpty()) << focused;
    }
    // One more press picks the rig again: it does not skip setup.
    guide.pause();
    // Return now presses that focused rig tile, so the guide goes forward to the cable again and
    // nothing is marked as set up.
    guide.key(Qt::Key_Return);
    EXPECT_EQ(stage(), GuideStage::plug);
    EXPECT_FALSE(guide.model->didSetup());

    // A stage changed by the pointer leaves the focus where it was: on none.
    guide.view.setFocus();
    // A pointer press of Back moves the stage but not the focus, which stays on the view.
    guide.press(guide.view.backKey());
    EXPECT_EQ(stage(), GuideStage::pick);
    EXPECT_EQ(QApplication::focusWidget(), &guide.view);
}

TEST(GuideKeyboard, TheGuidesOwnStageChangesGiveTheKeyboardToTheMainKeyAndABusyKeyKeepsIt) {
    KeyboardGuide guide;
    test::arrangeDevice(guide.rig, test::inputDevice("usb-ddj", "DDJ-400"), 0.4f);
    const auto stage = [&] { return guide.view.flow().stage(); };
    // Each reading advances half a second and then holds -8. Five readings cover 2.5 s, more than
    // the 1.5 s of hearing that moves the guide on, and eight cover 4 s.
    const auto hear = [&](int readings) {
        for (int reading = 0; reading < readings; ++reading) {
            guide.advance(0.5);
            guide.hold(-8, reading);
        }
    };
    guide.key(Qt::Key_Tab);
    guide.key(Qt::Key_Tab);
    guide.key(Qt::Key_Return);
    ASSERT_EQ(test::focusName(), "PLUGGED IN");

    // Return Return: the second meets LISTENING, busy while the stage listens, not Back.
    guide.pause();
    guide.key(Qt::Key_Return);
    guide.advance(0);
    ASSERT_EQ(stage(), GuideStage::play);
    PanelKey* listen = guide.view.listenPanel()->key();
    // LISTENING is disabled yet keeps the focus and its ring, so the Return pressed 0.3 s later
    // does nothing and the stage stays at play.
    ASSERT_FALSE(listen->isEnabled());
    EXPECT_EQ(test::focusName(), "LISTENING");
    EXPECT_FALSE(FocusStop::shownRing(*listen).isEmpty()) << "drawn busy with its ring";
    guide.advance(0.3);
    guide.key(Qt::Key_Return);
    EXPECT_EQ(stage(), GuideStage::play);

    // The source is found: NEXT has the focus; heard for 1.5 s the guide moves on by itself.
    guide.advance(1.5);
    ASSERT_TRUE(guide.model->selected());
    // The same key widget keeps the focus once the source is found; only its title turns to NEXT.
    EXPECT_EQ(QApplication::focusWidget(), listen);
    EXPECT_EQ(test::focusName(), "NEXT");
    hear(5);
    ASSERT_EQ(stage(), GuideStage::level);
    EXPECT_TRUE(FocusPlace::holdsIn(guide.view) && !FocusPlace::heldFor(guide.view)) << "no key yet: nothing";

    // Back to listen and on again by itself: NEXT, then nothing, then FINISH as the level locks.
    ASSERT_TRUE(test::focusByTab(guide.view, "Back"));
    guide.key(Qt::Key_Return);
    ASSERT_EQ(stage(), GuideStage::play);
    EXPECT_EQ(test::focusName(), "NEXT");
    hear(5);
    ASSERT_EQ(stage(), GuideStage::level);
    hear(8);
    ASSERT_TRUE(guide.view.levelPanel()->finishKey()->isVisible());
    // The lock hands the focus to FINISH, because this walk was made by keyboard. Compare the
    // pointer test below, where the focus stays on the view.
    EXPECT_EQ(QApplication::focusWidget(), guide.view.levelPanel()->finishKey());
    EXPECT_FALSE(FocusStop::shownRing(*guide.view.levelPanel()->finishKey()).isEmpty());
    guide.pause();
    guide.key(Qt::Key_Space);
    EXPECT_TRUE(guide.model->didSetup()) << "Space alone pressed FINISH";
    // The guide is dismissed exactly once.
    EXPECT_EQ(guide.dismissed, 1);
}

TEST(GuideKeyboard, APointersFocusStaysAsItIsWhenTheLevelLocks) {
    test::GuideRig guide;
    // Built on a plain GuideRig with no key pressed, so the focus sits on the view until the lock.
    guide.open("controller-mac", 3);
    guide.view->activateWindow();
    guide.select("usb", "DDJ-400");
    ASSERT_EQ(QApplication::focusWidget(), guide.view.get());
    for (int reading = 0; reading < 8; ++reading) {
        guide.advance(0.5);
        guide.hold(-8, reading);
    }
    ASSERT_TRUE(guide.view->levelPanel()->finishKey()->isVisible());
    EXPECT_EQ(QApplication::focusWidget(), guide.view.get());
}

TEST(GuideKeyboard, GoodToKnowHasARingItsOwnSizeThatStaysWhileItsNotesAreOpen) {
    KeyboardGuide guide;
    guide.pick("controller-tablet");
    ASSERT_TRUE(test::focusByTab(guide.view, "Good to know"));
    auto* link = static_cast<TextLink*>(QApplication::focusWidget());
    const QRect ring = FocusStop::shownRing(*link);
    // The title rect is mapped into the view's coordinates, the frame in which the ring is
    // compared.
    const QRect title(link->mapTo(&guide.view, link->titleRect().topLeft()), link->titleRect().size());
    EXPECT_GT(link->width(), 600) << "the link's row spans the guide";
    EXPECT_TRUE(ring.contains(title));
    // The ring may be at most 20 px wider than the title, although the link itself is over 600 px
    // wide.
    EXPECT_LE(ring.width(), title.width() + 20) << "the ring runs round the words, not the row";

    guide.key(Qt::Key_Space);
    ASSERT_NE(guide.view.plugPanel()->notes(), nullptr);
    EXPECT_TRUE(guide.view.plugPanel()->notes()->isVisible());
    EXPECT_FALSE(FocusStop::shownRing(*link).isEmpty()) << "the ring shows what the notes belong to";
    test::saveArtifact(guide.view.grab().toImage(), "guide-focus-good-to-know");
    guide.key(Qt::Key_Escape);
    EXPECT_EQ(guide.view.plugPanel()->notes(), nullptr);
    // After Escape closes the notes, the focus and its ring stay on the link.
    EXPECT_EQ(QApplication::focusWidget(), link);
    EXPECT_FALSE(FocusStop::shownRing(*link).isEmpty());
}

TEST(GuideKeyboard, EscapeClosesTheSetupWindowButNotWhatItHasOpen) {
    KeyboardGuide guide;
    ASSERT_TRUE(test::focusByTab(guide.view, "Permissions"));
    guide.key(Qt::Key_Space);
    ASSERT_NE(guide.view.sheet(), nullptr);
    // Escape closes only the innermost thing open. Here that is the sheet, and a second Escape
    // hides the window without setting anything up.
    guide.key(Qt::Key_Escape);
    EXPECT_EQ(guide.view.sheet(), nullptr);
    EXPECT_TRUE(guide.view.isVisible()) << "the first Escape closes the sheet only";
    guide.key(Qt::Key_Escape);
    EXPECT_FALSE(guide.view.isVisible()) << "the next closes the window, as its close button does";
    EXPECT_FALSE(guide.model->didSetup()) << "closing is not skipping";
}

} // namespace
} // namespace tolvane
