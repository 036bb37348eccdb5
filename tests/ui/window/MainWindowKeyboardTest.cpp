// The main window by keyboard alone: the Tab walk of each layout with its names and rings, which
// control Space, Return and Escape act on, and where the focus goes when the layout changes.

#include "ui/window/MainWindow.h"

#include "ui/controls/FocusStop.h"
#include "ui/controls/StartStopKey.h"
#include "ui/deck/DeckGeometry.h"
#include "ui/deck/DeckPressArea.h"
#include "ui/deck/DeckRing.h"
#include "ui/guide/GuideView.h"
#include "ui/guide/LevelPanel.h"
#include "ui/guide/PanelKey.h"
#include "ui/inspector/Inspector.h"
#include "ui/sources/SourceMenu.h"
#include "ui/window/ControlsRow.h"
#include "ui/window/DeckHost.h"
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

#include <cmath>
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
        rig.arrange(layout == Layout::advanced   ? WindowRig::Layout::advanced
                    : layout == Layout::settings ? WindowRig::Layout::settings
                    : layout == Layout::takes    ? WindowRig::Layout::takes
                                                 : WindowRig::Layout::simple);
        if (layout == Layout::playing)
            rig.model->play(take);
        window = std::make_unique<MainWindow>(rig.host());
        WindowRig::present(*window);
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

TEST(MainWindowKeyboard, DetectAgainAndTheDjNameFieldShowTheRingAndNoFocusOfTheirOwn) {
    const std::pair<Layout, const char*> cases[] = {{Layout::advanced, "Detect Again"},
                                                    {Layout::settings, "DJ name"}};
    for (const auto& [layout, stop] : cases) {
        KeyboardRig k(layout);
        ASSERT_TRUE(test::focusByTab(*k.window, stop)) << stop;
        QWidget& control = *QApplication::focusWidget();
        EXPECT_FALSE(FocusStop::shownRing(control).isEmpty()) << stop;
        EXPECT_TRUE(test::paintsNoFocusOfItsOwn(control)) << stop;
    }
}

/** The focused control's name while its ring shows; "no ring" otherwise. */
std::string focusedWithRing() {
    QWidget* focused = QApplication::focusWidget();
    if (!focused || FocusStop::shownRing(*focused).isEmpty())
        return "no ring";
    return test::focusName();
}

TEST(MainWindowKeyboard, ANewLayoutKeepsTheFocusOnItsControlOrTheKeyNamingWhatShows) {
    KeyboardRig k(Layout::simple);
    AppModel& model = *k.rig.model;
    const auto focusOn = [&](const char* name) { ASSERT_TRUE(test::focusByTab(*k.window, name)) << name; };

    focusOn("ADVANCED");
    k.key(Qt::Key_Return);
    ASSERT_EQ(k.window->route(), WindowRoute::advanced);
    EXPECT_EQ(focusedWithRing(), "ADVANCED");
    focusOn("SIMPLE");
    k.key(Qt::Key_Space);
    ASSERT_EQ(k.window->route(), WindowRoute::simple);
    EXPECT_EQ(focusedWithRing(), "SIMPLE");
    focusOn("TAKES");
    k.key(Qt::Key_Return);
    ASSERT_EQ(k.window->route(), WindowRoute::takes);
    EXPECT_EQ(focusedWithRing(), "TAKES");

    // Settings… (Ctrl+,) from the takes page with the start/stop key focused: the advanced key.
    focusOn("Record");
    model.setShowsTakes(false);
    model.setIsAdvanced(true);
    model.setShowsSettings(true);
    WindowRig::settle();
    ASSERT_EQ(k.window->route(), WindowRoute::advanced);
    EXPECT_EQ(QApplication::focusWidget(), static_cast<QWidget*>(k.window->takeKey()));
    EXPECT_EQ(focusedWithRing(), "Record");

    // A face of the inspector that goes takes its key's place along.
    focusOn("Take format");
    model.setShowsSettings(false);
    WindowRig::settle();
    EXPECT_EQ(focusedWithRing(), "DECK");

    focusOn("Record");
    ASSERT_EQ(QApplication::focusWidget(), &k.window->deck()->ring().pressArea());
    model.setIsAdvanced(false);
    WindowRig::settle();
    EXPECT_EQ(QApplication::focusWidget(), &k.window->deck()->ring().pressArea()) << "the simple deck";
    EXPECT_EQ(focusedWithRing(), "Record");

    focusOn("DJM-450");
    model.setShowsTakes(true);
    WindowRig::settle();
    EXPECT_EQ(focusedWithRing(), "DJM-450") << "the source menu under the takes page";

    // Without its control in the new layout, the key that names what shows now.
    focusOn("FILE MANAGER");
    model.setShowsTakes(false);
    WindowRig::settle();
    EXPECT_EQ(focusedWithRing(), "SIMPLE");

    // Nothing focused before, nothing after.
    k.window->setFocus();
    model.setIsAdvanced(true);
    WindowRig::settle();
    EXPECT_EQ(QApplication::focusWidget(), k.window.get());
}

TEST(MainWindowKeyboard, FinishingTheGuideByTheKeyboardLeavesTheFocusOnTheStartStopKey) {
    WindowRig rig;
    rig.model->setDidSetup(false);
    MainWindow window(rig.host());
    window.show();
    window.activateWindow();
    WindowRig::settle();
    auto* guide = test::viewIn<GuideView>(*window.body());
    ASSERT_NE(guide, nullptr);
    test::pressKey(window, Qt::Key_Escape);
    EXPECT_TRUE(window.isVisible()) << "Escape closes the setup window, not the main window's guide";
    ASSERT_TRUE(test::focusByTab(window, "Controller, DJ app on this computer"));
    for (int press = 0; press < 6 && guide->flow().stage() != GuideStage::level; ++press) {
        test::pressKey(window, Qt::Key_Space);
        rig.pause();
    }
    ASSERT_EQ(guide->flow().stage(), GuideStage::level);
    // A track held at -8 dB for three seconds locks the level.
    for (int reading = 0; reading < 8; ++reading) {
        rig.rig.executor.advance(0.5);
        rig.model->setLevels({-11, -12, -8, -14.f - 0.01f * float(reading % 2), false});
        WindowRig::settle();
    }
    ASSERT_TRUE(guide->levelPanel()->finishKey()->isVisible());

    // The keyboard walked the guide: FINISH has the focus as it comes, and Space alone presses it.
    ASSERT_EQ(test::focusName(), "FINISH");
    rig.pause();
    test::pressKey(window, Qt::Key_Space);
    WindowRig::settle();
    ASSERT_EQ(window.route(), WindowRoute::simple);
    EXPECT_EQ(QApplication::focusWidget(), static_cast<QWidget*>(window.takeKey()));
    EXPECT_EQ(focusedWithRing(), "Record");
}

/** The relative luminance of an sRGB colour, as contrast ratios are figured. */
double relativeLuminance(const QColor& colour) {
    const auto linear = [](double channel) {
        return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(colour.redF()) + 0.7152 * linear(colour.greenF()) +
           0.0722 * linear(colour.blueF());
}

double contrastRatio(double a, double b) {
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

TEST(MainWindowKeyboard, TheDecksRingStandsOnTheDarkRecordApartFromItsLimeLabel) {
    KeyboardRig k(Layout::simple);
    ASSERT_TRUE(test::focusByTab(*k.window, "Record"));
    DeckPressArea& area = k.window->deck()->ring().pressArea();
    ASSERT_EQ(QApplication::focusWidget(), &area);
    const QImage focused = k.window->grab().toImage();
    test::saveArtifact(focused, "window-simple-focus-deck");
    area.clearFocus();
    WindowRig::settle();
    const QImage unfocused = k.window->grab().toImage();

    // Leftwards from the centre at its height: the lime label, then the ring on the record.
    const QPoint centre = area.mapTo(k.window.get(), area.rect().center());
    const DeckGeometry unit = DeckGeometry::of(1000, 1000);
    const int label =
        static_cast<int>(std::min(area.width(), area.height()) / 2.0 * unit.labelRadius / unit.hubRadius);
    const int edge = centre.x() - label;
    const int y = centre.y();
    int ring = -1;
    double lift = 0;
    for (int x = edge - 1; x > edge - 24; --x) {
        const double more =
            relativeLuminance(focused.pixelColor(x, y)) - relativeLuminance(unfocused.pixelColor(x, y));
        if (more > lift) {
            lift = more;
            ring = x;
        }
    }
    ASSERT_GE(ring, 0) << "the ring lies outside the label";
    const double line = relativeLuminance(focused.pixelColor(ring, y));
    EXPECT_GE(contrastRatio(line, relativeLuminance(unfocused.pixelColor(ring, y))), 3)
        << "against the record it lies on";
    // Neither the line nor its glow reaches the label: dark record, as it is without the focus,
    // parts them, at 3:1 and more against the line.
    int record = 0;
    for (int x = ring + 1; x < edge; ++x) {
        const double shown = relativeLuminance(focused.pixelColor(x, y));
        record += std::abs(shown - relativeLuminance(unfocused.pixelColor(x, y))) < 0.002 &&
                  contrastRatio(line, shown) >= 3;
    }
    EXPECT_GE(record, 4) << "pixels of untouched record between the ring at " << ring - edge
                         << " and the label";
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
        // Later than the second tap of a double tap, which would leave the take recording, and
        // than the keyboard's hand-over to the key.
        k.rig.rig.executor.advance(1);
        WindowRig::settle();
        k.key(Qt::Key_Space);
        k.rig.rig.background->runAll();
        EXPECT_EQ(k.rig.rig.recorder->stops, 1);
        EXPECT_TRUE(k.rig.opened.empty());
    }
    {
        // With a take on the deck Space also pauses it, but not while a control has the focus.
        KeyboardRig k(Layout::playing);
        EXPECT_EQ(QApplication::focusWidget(), k.window.get()) << "no control is focused before Tab";
        k.rig.pause();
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
