// The main window by keyboard alone: the Tab walk of each layout with its names and rings, and
// which control Space, Return and Escape act on.

#include "ui/window/MainWindow.h"

#include "ui/controls/StartStopKey.h"
#include "ui/inspector/Inspector.h"
#include "ui/sources/SourceMenu.h"
#include "ui/window/ControlsRow.h"
#include "ui/window/MainHeader.h"
#include "ui/window/ModeKey.h"
#include "ui/window/WindowRig.h"

#include "ui/fixtures/Keyboard.h"
#include "ui/fixtures/Offscreen.h"
#include "ui/fixtures/Pointer.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMenu>

#include <gtest/gtest.h>

#include <memory>

namespace tolvane {
namespace {

using test::WindowRig;

enum class Layout { simple, advanced, takes, playing, settings };

/** A rig with one take in the list, in `layout`, and its window shown with the keyboard's focus. */
struct KeyboardRig {
    WindowRig rig;
    Take take;
    std::unique_ptr<MainWindow> window;

    explicit KeyboardRig(Layout layout) {
        take.url = "/takes/mix-2026-03-14_21-05-09.caf";
        rig.rig.players->files[take.url] = {3725};
        rig.model->setTakes({take});
        rig.model->setIsAdvanced(layout == Layout::advanced || layout == Layout::settings);
        rig.model->setShowsSettings(layout == Layout::settings);
        rig.model->setShowsTakes(layout == Layout::takes);
        if (layout == Layout::playing)
            rig.model->play(take);
        window = std::make_unique<MainWindow>(rig.host());
        window->show();
        window->activateWindow();
        WindowRig::settle();
    }

    void key(int key) { test::pressKey(*window, key); }
};

TEST(MainWindowKeyboard, TabWalksEachLayoutInReadingOrderAndEveryStopShowsItsRing) {
    const std::vector<std::string> header{"SETUP", "TAKES", "SIMPLE", "ADVANCED"};
    const auto after = [&](std::vector<std::string> rest) {
        std::vector<std::string> walk = header;
        walk.insert(walk.end(), rest.begin(), rest.end());
        return walk;
    };
    const struct {
        Layout layout;
        std::vector<std::string> walk;
    } cases[] = {
        // The deck's press area and the start/stop key both read "Record" while a source is ready.
        {Layout::simple, after({"Record", "Record", "DJM-450", "Play the Last Take"})},
        {Layout::playing,
         after({"Pause or resume playback", "Stop playback", "Pause", "Place in the take", "Stop Playback"})},
        {Layout::advanced, after({"Record", "Record", "DECK", "SETTINGS", "\u2713 DJM-450", "Detect Again",
                                  "Play", "Export", "Show in File Manager"})},
        {Layout::takes, after({"FILE MANAGER", "Record", "DJM-450"})},
        {Layout::settings, after({"Record",
                                  "Record",
                                  "DECK",
                                  "SETTINGS",
                                  "Take format",
                                  "Also save a copy as",
                                  "Add each take to your music folder",
                                  "Choose Music Folder\u2026",
                                  "DJ name",
                                  "Choose\u2026",
                                  "Show in File Manager",
                                  "Show each take in the file manager",
                                  "Connect",
                                  "Pick the source for me",
                                  "Forget",
                                  "Open",
                                  "Record from anywhere",
                                  "Ask before stopping",
                                  "Let links control recording",
                                  "Show in the tray",
                                  "Open at login",
                                  "Deck motion",
                                  "Check for updates daily",
                                  "Check",
                                  "Read",
                                  "Read"})},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(static_cast<int>(each.layout));
        KeyboardRig k(each.layout);
        const auto walk = test::tabWalk(*k.window, "SETUP");
        EXPECT_EQ(test::names(walk), each.walk);
        for (const auto& stop : walk)
            EXPECT_TRUE(stop.ringShows) << stop.name << " shows no ring";
    }
}

TEST(MainWindowKeyboard, RendersTheFocusOnARepresentativeStopOfEachLayout) {
    const struct {
        Layout layout;
        const char* stop;
        const char* artifact;
    } cases[] = {
        {Layout::simple, "DJM-450", "window-simple-focus-source"},
        {Layout::playing, "Place in the take", "window-simple-focus-scrubber"},
        {Layout::advanced, "Detect Again", "window-advanced-focus-detect"},
        {Layout::settings, "Record from anywhere", "window-settings-focus-toggle"},
    };
    for (const auto& each : cases) {
        KeyboardRig k(each.layout);
        ASSERT_TRUE(test::focusByTab(*k.window, each.stop)) << each.stop;
        test::saveArtifact(k.window->grab().toImage(), each.artifact);
    }
}

TEST(MainWindowKeyboard, SpaceAndReturnPressOnlyTheFocusedControl) {
    {
        KeyboardRig k(Layout::simple);
        ASSERT_TRUE(test::focusByTab(*k.window, "SETUP"));
        k.key(Qt::Key_Space);
        EXPECT_EQ(k.rig.opened, std::vector<std::string>{"guide"}) << "a focused SETUP opens setup";
        k.key(Qt::Key_Return);
        EXPECT_EQ(k.rig.opened.size(), 2u);

        k.key(Qt::Key_Tab);
        k.key(Qt::Key_Tab);
        k.key(Qt::Key_Tab);
        ASSERT_EQ(test::focusName(), "ADVANCED");
        k.key(Qt::Key_Return);
        EXPECT_TRUE(k.rig.model->isAdvanced());
    }
    {
        KeyboardRig k(Layout::simple);
        ASSERT_TRUE(test::focusByTab(*k.window, "Record"));
        k.key(Qt::Key_Tab);
        ASSERT_EQ(static_cast<QWidget*>(k.window->takeKey()), QApplication::focusWidget());
        k.key(Qt::Key_Space);
        EXPECT_TRUE(k.rig.model->starting()) << "a focused start/stop key starts a take";
        EXPECT_TRUE(k.rig.opened.empty());
        // Disabled while the take starts, the key keeps the focus for the Space that stops it.
        EXPECT_NE(test::focusName(), "SETUP");
        k.rig.model->setStarting(false);
        k.rig.startTake();
        k.rig.model->setRecorder(k.rig.rig.recorder->running());
        WindowRig::settle();
        EXPECT_EQ(static_cast<QWidget*>(k.window->takeKey()), QApplication::focusWidget());
        k.key(Qt::Key_Space);
        k.rig.rig.background->runAll();
        EXPECT_EQ(k.rig.rig.recorder->stops, 1);
        EXPECT_TRUE(k.rig.opened.empty());
    }
    {
        // With a take on the deck Space also pauses it, but not while a control has the focus.
        KeyboardRig k(Layout::playing);
        EXPECT_EQ(QApplication::focusWidget(), k.window.get()) << "no control is focused before Tab";
        k.key(Qt::Key_Space);
        EXPECT_TRUE(k.rig.model->playbackPaused()) << "so Space pauses the take on the deck";
        k.key(Qt::Key_Space);
        ASSERT_FALSE(k.rig.model->playbackPaused());
        ASSERT_TRUE(test::focusByTab(*k.window, "Stop playback"));
        k.key(Qt::Key_Space);
        EXPECT_FALSE(k.rig.model->playing()) << "the focused key stopped playback";
        EXPECT_FALSE(k.rig.model->playbackPaused());
    }
}

/** A click as the desktop delivers it: it gives the focus to a control that takes it by a click. */
void clickWithFocus(QWidget& control) {
    if (control.focusPolicy() & Qt::ClickFocus)
        control.setFocus(Qt::MouseFocusReason);
    test::click(control);
    WindowRig::settle();
}

TEST(MainWindowKeyboard, AClickLeavesNoFocusBehindForALaterSpace) {
    // The DJ picks the other source with the pointer, which opens setup for it, the DJM-450 comes
    // back by the menu, and then a stray Space must not pick the other source again nor open setup.
    KeyboardRig k(Layout::advanced);
    if (QWidget* focused = QApplication::focusWidget())
        focused->clearFocus();
    test::arrangeDevice(k.rig.rig, test::inputDevice("usb-2", "Turntable In"));
    k.rig.model->setSources({test::detected(SourceRef::device("usb-1"), "DJM-450", -9.f),
                             test::detected(SourceRef::device("usb-2"), "Turntable In", -12.f)});
    WindowRig::settle();
    QAbstractButton* other = nullptr;
    for (auto* button : k.window->inspector()->findChildren<QAbstractButton*>())
        if (button->accessibleName() == "Turntable In")
            other = button;
    ASSERT_NE(other, nullptr);
    clickWithFocus(*other);
    ASSERT_EQ(k.rig.model->selected(), SourceRef::device("usb-2"));
    k.rig.model->selectSource(SourceRef::device("usb-1"), true);
    WindowRig::settle();
    k.key(Qt::Key_Space);
    EXPECT_EQ(k.rig.model->selected(), SourceRef::device("usb-1"));

    const std::size_t opened = k.rig.opened.size();
    ModeKey* setup = k.window->header()->keys().front();
    clickWithFocus(*setup);
    ASSERT_EQ(k.rig.opened.size(), opened + 1);
    k.key(Qt::Key_Space);
    EXPECT_EQ(k.rig.opened.size(), opened + 1);
    EXPECT_EQ(k.window->messageAlert(), nullptr);
}

TEST(MainWindowKeyboard, EscapeClosesTheSourceMenu) {
    KeyboardRig k(Layout::simple);
    ASSERT_TRUE(test::focusByTab(*k.window, "DJM-450"));
    auto* menu = dynamic_cast<SourceMenu*>(QApplication::focusWidget());
    ASSERT_NE(menu, nullptr);
    k.key(Qt::Key_Return);
    ASSERT_NE(menu->openMenu(), nullptr);
    EXPECT_TRUE(menu->openMenu()->isVisible());
    k.key(Qt::Key_Escape);
    WindowRig::settle();
    EXPECT_TRUE(menu->openMenu() == nullptr || !menu->openMenu()->isVisible());
    EXPECT_EQ(k.rig.model->selected(), SourceRef::device("usb-1"));
}

} // namespace
} // namespace tolvane
