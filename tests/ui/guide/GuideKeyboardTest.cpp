// The setup guide by keyboard alone: the Tab walk of its stages with names and rings, Return on
// the focused key only, and Escape on its sheets.

#include "ui/guide/GuideRig.h"
#include "ui/guide/GuideSheet.h"

#include "ui/fixtures/Keyboard.h"
#include "ui/fixtures/Offscreen.h"

#include <QApplication>

#include <gtest/gtest.h>

namespace tolvane {
namespace {

struct KeyboardGuide : test::GuideRig {
    GuideView& view = open();

    KeyboardGuide() {
        view.activateWindow();
        settle();
    }

    void key(int key) {
        test::pressKey(view, key);
        settle();
    }
};

TEST(GuideKeyboard, TabWalksEachStageInReadingOrderAndEveryStopShowsItsRing) {
    KeyboardGuide guide;
    EXPECT_EQ(QApplication::focusWidget(), &guide.view) << "no key is focused before Tab";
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
    const auto cables = test::tabWalk(guide.view, "PLUGGED IN");
    EXPECT_EQ(test::names(cables),
              (std::vector<std::string>{"PLUGGED IN", "Good to know", "Back", "Skip setup"}));
    for (const auto& stop : cables)
        EXPECT_TRUE(stop.ringShows) << stop.name;
    ASSERT_TRUE(test::focusByTab(guide.view, "Back"));
    test::saveArtifact(guide.view.grab().toImage(), "guide-focus-back");
}

TEST(GuideKeyboard, ReturnWithNoKeyFocusedPicksNoRig) {
    // The rigs' tiles are keys too, but none of them is a panel's default key.
    KeyboardGuide guide;
    ASSERT_EQ(QApplication::focusWidget(), &guide.view);
    guide.key(Qt::Key_Return);
    EXPECT_NE(guide.view.picker(), nullptr) << "still the rigs";
    EXPECT_EQ(test::names(test::tabWalk(guide.view, "Skip setup")).size(), 10u);
}

TEST(GuideKeyboard, ReturnPressesTheFocusedKeyAndEscapeClosesTheSheetItOpened) {
    KeyboardGuide guide;
    guide.pick("controller-tablet");
    ASSERT_TRUE(test::focusByTab(guide.view, "Back"));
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
    guide.key(Qt::Key_Escape);
    EXPECT_EQ(guide.view.sheet(), nullptr);
    EXPECT_EQ(test::focusName(), "Levels, interfaces, hum") << "the focus goes back where it was";
}

} // namespace
} // namespace tolvane
