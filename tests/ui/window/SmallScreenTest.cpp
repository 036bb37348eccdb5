// The main window and the setup window on the free area of a small laptop screen, 1024 × 600 under
// a 32-pixel panel, and of an 800 × 600 screen (the test program's second and third screens): each
// window takes the free area, what no longer fits scrolls, no layout lays a widget over another,
// and Tab reaches every control, shown whole where the pointer reaches it.

#include "ui/window/MainWindow.h"

#include "ui/bridge/ModelBridge.h"
#include "ui/controls/FocusStop.h"
#include "ui/guide/GuideView.h"
#include "ui/guide/RigPicker.h"
#include "ui/inspector/Inspector.h"
#include "ui/paint/FocusRing.h"
#include "ui/settings/SettingsPane.h"
#include "ui/shell/ShellMenus.h"
#include "ui/takes/KeyedView.h"
#include "ui/takes/TakesColumn.h"
#include "ui/takes/TakesPage.h"
#include "ui/window/WindowPlacer.h"
#include "ui/window/WindowRig.h"
#include "ui/window/WindowSize.h"

#include "ui/fixtures/Keyboard.h"
#include "ui/fixtures/Offscreen.h"
#include "ui/takes/TakesRig.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QGuiApplication>
#include <QLayout>
#include <QMenuBar>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <tuple>

namespace tolvane {
namespace {

using test::WindowRig;

QScreen* screenNamed(const QString& name) {
    for (QScreen* screen : QGuiApplication::screens())
        if (screen->name() == name)
            return screen;
    return nullptr;
}

QScreen* smallScreen() {
    return screenNamed(QStringLiteral("small"));
}

std::string nameOf(const QWidget& widget) {
    if (!widget.accessibleName().isEmpty())
        return widget.accessibleName().toStdString();
    return widget.metaObject()->className();
}

/** The widgets a layout of `window` places over one another, as a layout squeezed below its minimum does. */
std::vector<std::string> overlapping(QWidget& window) {
    std::vector<std::string> found;
    for (QLayout* layout : window.findChildren<QLayout*>()) {
        if (!layout->parentWidget() || !layout->parentWidget()->isVisible())
            continue;
        std::vector<std::pair<QRect, std::string>> placed;
        for (int index = 0; index < layout->count(); ++index) {
            QLayoutItem* item = layout->itemAt(index);
            const QRect at = item->geometry();
            const std::string where = " at " + std::to_string(at.x()) + "," + std::to_string(at.y()) + " " +
                                      std::to_string(at.width()) + "x" + std::to_string(at.height());
            if (QWidget* widget = item->widget(); widget && widget->isVisible())
                placed.emplace_back(widget->geometry(), nameOf(*widget) + where);
            else if (item->layout() && !item->isEmpty())
                placed.emplace_back(at, "a row in " + nameOf(*layout->parentWidget()) + where);
        }
        for (std::size_t a = 0; a < placed.size(); ++a)
            for (std::size_t b = a + 1; b < placed.size(); ++b)
                if (placed[a].first.intersects(placed[b].first))
                    found.push_back(placed[a].second + " over " + placed[b].second);
    }
    return found;
}

/** `rect`, in `widget`'s pixels, as far as it shows in `window`: cut by every view it lies in. */
QRect shownPart(QWidget& window, QWidget& widget, QRect rect) {
    QRect shown = rect.translated(widget.mapTo(&window, QPoint()));
    for (QWidget* at = widget.parentWidget(); at && at != &window; at = at->parentWidget())
        shown &= QRect(at->mapTo(&window, QPoint()), at->size());
    return shown & window.rect();
}

/**
    `rect`, a ring of `stop` in its pixels, as far as it shows in `window`: the ring is drawn in
    the nearest view that scrolls, or in the window, and only those and what holds them cut it.
*/
QRect shownRing(QWidget& window, QWidget& stop, QRect rect) {
    QRect shown = rect.translated(stop.mapTo(&window, QPoint()));
    bool cuts = false;
    for (QWidget* at = stop.parentWidget(); at && at != &window; at = at->parentWidget()) {
        const auto* scroll = qobject_cast<QAbstractScrollArea*>(at->parentWidget());
        cuts = cuts || (scroll && scroll->viewport() == at);
        if (cuts)
            shown &= QRect(at->mapTo(&window, QPoint()), at->size());
    }
    return shown & window.rect();
}

/** Whether the control with the focus shows whole, where a click in its middle reaches it. */
bool focusShows(QWidget& window) {
    QWidget* stop = QApplication::focusWidget();
    if (!stop)
        return false;
    QRect whole = stop->rect();
    QRect shown = shownPart(window, *stop, whole);
    // A stop shows whole when its ring does: a link as wide as the guide has a ring round its words.
    if (const auto ring = FocusStop::ringArea(*stop)) {
        const double glow = FocusRing::reach - FocusRing::gap - FocusRing::lineWidth;
        whole = ring->adjusted(glow, glow, -glow, -glow).toAlignedRect();
        shown = shownRing(window, *stop, whole);
    }
    // The takes column is one view: its stop is the key the ring is on.
    if (const auto* keyed = dynamic_cast<KeyedView*>(stop); keyed && keyed->focusedOutline()) {
        whole = keyed->focusedOutline()->toAlignedRect();
        shown = shownPart(window, *stop, whole);
    }
    const QWidget* hit = window.childAt(shown.center());
    return shown == whole.translated(stop->mapTo(&window, QPoint())) && hit &&
           (hit == stop || stop->isAncestorOf(hit));
}

/**
    Walks Tab (or Shift+Tab) once round `window` and names the stops that did not show with the
    focus on them (focusShows()); it gives the number of stops too.
*/
std::pair<int, std::vector<std::string>> stopsOutOfReach(QWidget& window, bool backwards = false,
                                                         int limit = 80) {
    std::vector<std::string> outOfReach;
    std::set<std::tuple<QWidget*, std::string, int>> seen;
    for (int step = 0; step < limit; ++step) {
        test::pressKey(window, Qt::Key_Tab, backwards ? Qt::ShiftModifier : Qt::NoModifier);
        WindowRig::settle();
        QWidget* stop = QApplication::focusWidget();
        if (!stop)
            break;
        const std::string name = test::focusName();
        const auto* keyed = dynamic_cast<KeyedView*>(stop);
        if (!seen.insert({stop, name, keyed ? keyed->focusedIndex() : -1}).second)
            break;
        if (!focusShows(window))
            outOfReach.push_back(name);
    }
    return {static_cast<int>(seen.size()), outOfReach};
}

/** Whether the scroll area of `view` that holds `part` has more than it shows. */
bool scrolls(QWidget& part) {
    for (QWidget* at = part.parentWidget(); at; at = at->parentWidget())
        if (auto* area = qobject_cast<QScrollArea*>(at))
            return area->verticalScrollBar()->maximum() > 0;
    return false;
}

enum class SmallLayout { guide, simple, advanced, settings, takes };

struct SmallRig {
    WindowRig rig;
    std::unique_ptr<MainWindow> window;

    explicit SmallRig(SmallLayout layout, const QString& screen = QStringLiteral("small")) {
        AppModel& model = *rig.model;
        // Drawn still: a stage that fades in would show nothing in the renders.
        rig.motion.set(true);
        model.setDidSetup(layout != SmallLayout::guide);
        rig.arrange(layout == SmallLayout::advanced   ? WindowRig::Layout::advanced
                    : layout == SmallLayout::settings ? WindowRig::Layout::settings
                    : layout == SmallLayout::takes    ? WindowRig::Layout::takes
                                                      : WindowRig::Layout::simple);
        // Enough takes for a page longer than the window, listed from the folder as the page does.
        std::vector<Take> takes;
        for (int day = 1; day <= 8; ++day)
            takes.push_back(test::arrangedTake(rig.rig, "/takes/mix-2026-03-0" + std::to_string(day) + ".caf",
                                               ("2026-03-0" + std::to_string(day) + "T21:00:00Z").c_str()));
        rig.rig.takes->folders[model.takesFolder()] = takes;
        model.reloadTakes();
        window = std::make_unique<MainWindow>(rig.host());
        // With its menu bar, as the application makes it: one more row the free area must hold.
        window->layout()->setMenuBar(
            ShellMenus::make(window.get(), rig.bridge, [](MenuCommands::Command) {}));
        window->setScreen(screenNamed(screen));
        WindowRig::present(*window);
    }
};

TEST(SmallScreen, EveryLayoutTakesTheFreeAreaOverlapsNothingAndTheKeyboardReachesAndShowsEveryControl) {
    const struct {
        SmallLayout layout;
        const char* name;
        int width;
        int stops;
    } cases[] = {
        {SmallLayout::guide, "guide", 980, 10},       {SmallLayout::simple, "simple", 480, 8},
        {SmallLayout::advanced, "advanced", 920, 13}, {SmallLayout::settings, "settings", 920, 30},
        {SmallLayout::takes, "takes", 480, 20},
    };
    for (const char* screen : {"small", "narrow"}) {
        QScreen* shown = screenNamed(QString::fromLatin1(screen));
        ASSERT_NE(shown, nullptr);
        const QRect free = shown->availableGeometry();
        ASSERT_EQ(free.height(), 568);
        for (const auto& each : cases) {
            SCOPED_TRACE(std::string(screen) + " " + each.name);
            SmallRig s(each.layout, QString::fromLatin1(screen));
            MainWindow& window = *s.window;
            EXPECT_TRUE(free.contains(window.frameGeometry()))
                << "the frame with its title bar lies on the free area";
            const int room = free.width() - (window.frameGeometry().width() - window.width());
            EXPECT_EQ(window.width(), std::min(each.width, room))
                << "as wide as the layout wants, or the room";
            EXPECT_EQ(window.frameGeometry().height(), free.height()) << "as high as the free area";
            EXPECT_GT(window.layout()->menuBar()->height(), 0);
            EXPECT_EQ(overlapping(window), std::vector<std::string>{});
            test::saveArtifact(window.grab().toImage(), std::string(screen) + "-screen-" + each.name);

            for (const bool backwards : {false, true}) {
                const auto [stops, outOfReach] = stopsOutOfReach(window, backwards);
                EXPECT_GE(stops, each.stops) << backwards;
                EXPECT_EQ(outOfReach, std::vector<std::string>{}) << backwards;
            }
        }
    }
}

TEST(SmallScreen, TheGuidesNextStageShowsTheKeyTheFocusGoesToAndTabShowsEachOfItsStops) {
    for (const char* screen : {"small", "narrow"}) {
        SCOPED_TRACE(screen);
        SmallRig s(SmallLayout::guide, QString::fromLatin1(screen));
        ASSERT_TRUE(test::focusByTab(*s.window, "Controller, DJ app on this computer"));
        test::pressKey(*s.window, Qt::Key_Space);
        WindowRig::settle();
        ASSERT_EQ(test::focusName(), "PLUGGED IN");
        EXPECT_TRUE(focusShows(*s.window));
        // Good to know is as wide as the stage, wider than the view: its words and ring show.
        for (const bool backwards : {false, true})
            EXPECT_EQ(stopsOutOfReach(*s.window, backwards).second, std::vector<std::string>{}) << backwards;
        ASSERT_TRUE(test::focusByTab(*s.window, "Good to know"));
        test::saveArtifact(s.window->grab().toImage(), std::string(screen) + "-screen-focus-good-to-know");
        ASSERT_TRUE(test::focusByTab(*s.window, "PLUGGED IN"));
        test::pressKey(*s.window, Qt::Key_Space);
        WindowRig::settle();
        ASSERT_EQ(test::focusName(), "NEXT");
        EXPECT_TRUE(focusShows(*s.window));
    }
}

TEST(SmallScreen, WhatNoLongerFitsScrollsAndTheBarShowsOnlyThen) {
    SmallRig guide(SmallLayout::guide);
    auto* view = test::viewIn<GuideView>(*guide.window->body());
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(scrolls(*view->picker())) << "the guide's page";

    SmallRig settings(SmallLayout::settings);
    EXPECT_TRUE(scrolls(*settings.window->inspector()->settingsFace()));
    SmallRig takes(SmallLayout::takes);
    EXPECT_TRUE(scrolls(*test::viewIn<TakesPage>(*takes.window->body())->column()));

    // On the desktop's screen the same guide has room: no bar.
    WindowRig desktop;
    desktop.model->setDidSetup(false);
    MainWindow roomy(desktop.host());
    roomy.show();
    WindowRig::settle();
    EXPECT_EQ(roomy.size(), QSize(980, 620));
    EXPECT_FALSE(scrolls(*test::viewIn<GuideView>(*roomy.body())->picker()));
}

TEST(SmallScreen, TheSetupWindowTakesTheFreeAreaAndScrollsItsStage) {
    WindowRig rig;
    GuideView window(*rig.host().bridge, rig.rig.executor, rig.rig.executor, {});
    window.setScreen(smallScreen());
    WindowPlacer::keepFitted(window, WindowSize::of(false, false));
    window.show();
    window.activateWindow();
    WindowRig::settle();
    const QRect free = smallScreen()->availableGeometry();
    EXPECT_TRUE(free.contains(window.frameGeometry()));
    EXPECT_EQ(window.width(), 980);
    EXPECT_EQ(window.frameGeometry().height(), free.height());
    EXPECT_TRUE(scrolls(*window.picker()));
    test::saveArtifact(window.grab().toImage(), "small-screen-setup-window");
    for (const bool backwards : {false, true}) {
        const auto [stops, outOfReach] = stopsOutOfReach(window, backwards);
        EXPECT_GE(stops, 10) << backwards;
        EXPECT_EQ(outOfReach, std::vector<std::string>{}) << backwards;
    }
}

} // namespace
} // namespace tolvane
