// Controls that go busy or away while the keyboard is on them, one of each kind: pressed by the
// keyboard, disabled by the model, under a parent the model disables, made anew, hidden, painted
// keys busy and gone, in the main window and the tray's panel. The focus never passes to a control
// a second Space or Return would press: a busy control keeps it (with its ring) until it is ready,
// a control that went leaves nothing focused until Tab goes on from where it stood.

#include "ui/window/MainWindow.h"

#include "ui/controls/FocusPlace.h"
#include "ui/controls/FocusStop.h"
#include "ui/takes/KeyedView.h"
#include "ui/tray/MenuBarPanel.h"
#include "ui/window/WindowRig.h"

#include "ui/fixtures/Keyboard.h"
#include "ui/takes/TakesRig.h"

#include <QApplication>
#include <QPointer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <sstream>

namespace tolvane {
namespace {

using test::WindowRig;

enum class Scene { simple, advanced, settings, takes, panel };

/** A window of `scene` on a rig with one take listed, shown with the keyboard's focus. */
struct BusyRig {
    WindowRig rig;
    Take take;
    std::unique_ptr<QWidget> window;

    explicit BusyRig(Scene scene) {
        AppModel& model = *rig.model;
        model.setAccessDecided(true);
        // A folder of its own, so that Reset shows; one take in it, listed as the takes page lists it.
        model.setTakesFolder("/elsewhere/Takes");
        take = test::arrangedTake(rig.rig, "/elsewhere/Takes/mix-2026-03-14_21-05-09.caf");
        rig.rig.takes->folders[model.takesFolder()] = {take};
        model.reloadTakes();
        rig.arrange(scene == Scene::advanced   ? WindowRig::Layout::advanced
                    : scene == Scene::settings ? WindowRig::Layout::settings
                    : scene == Scene::takes    ? WindowRig::Layout::takes
                                               : WindowRig::Layout::simple);
        model.showError("The takes folder is full.");
        if (scene == Scene::panel)
            window = std::make_unique<MenuBarPanel>(
                rig.bridge, rig.rig.executor,
                MenuBarPanel::Actions{[this](const std::string& id) { rig.opened.push_back(id); }, [] {}});
        else
            window = std::make_unique<MainWindow>(rig.host());
        WindowRig::present(*window);
        // The keys come later than a double tap on what opened the window would.
        rig.pause();
        settle();
    }

    void settle() const {
        WindowRig::settle();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void key(int key) {
        test::pressKey(*window, key);
        settle();
    }

    /** What any control a key could reach would change by its press. */
    std::string acts() const {
        const AppModel& model = *rig.model;
        std::ostringstream seen;
        seen << model.playing().has_value() << model.playbackPaused() << model.showsTakes()
             << model.showsSettings() << model.isAdvanced() << model.starting()
             << model.recorder().has_value() << model.detecting() << model.exporting().size()
             << model.errorMessage().has_value() << model.takesFolder() << " " << rig.opened.size()
             << rig.rig.desktop->openedURLs.size() << rig.rig.desktop->revealed.size();
        return seen.str();
    }
};

TEST(BusyControls, TheFocusStaysInTheControlsPlaceAndNeverPassesToTheNext) {
    const struct {
        const char* control;
        Scene scene;
        /** The control goes busy or away: by its own press, or by the model. */
        std::function<void(BusyRig&)> goes;
        /** The model makes it ready again; none for a control that went. */
        std::function<void(BusyRig&)> ready;
        /** Where Tab goes on from the place of a control that went. */
        const char* tabThen;
    } cases[] = {
        {"Detect Again", Scene::advanced, [](BusyRig& r) { r.key(Qt::Key_Space); },
         [](BusyRig& r) { r.rig.rig.executor.advance(2); }, nullptr},
        {"Check", Scene::settings, [](BusyRig& r) { r.rig.model->setCheckingForUpdates(true); },
         [](BusyRig& r) { r.rig.model->setCheckingForUpdates(false); }, nullptr},
        {"Connect", Scene::settings, [](BusyRig& r) { r.rig.model->setConnectingMixcloud(true); },
         [](BusyRig& r) { r.rig.model->setConnectingMixcloud(false); }, nullptr},
        // Its parent, the deck, is disabled while a take starts: Qt drops the focus.
        {"Record", Scene::simple, [](BusyRig& r) { r.rig.model->setStarting(true); },
         [](BusyRig& r) { r.rig.model->setStarting(false); }, nullptr},
        {"Record", Scene::panel, [](BusyRig& r) { r.key(Qt::Key_Space); },
         [](BusyRig& r) {
             r.rig.rig.background->runAll();
             r.rig.rig.executor.advance(1);
         },
         nullptr},
        {"OK", Scene::panel, [](BusyRig& r) { r.key(Qt::Key_Space); }, nullptr, "Open Tolvane"},
        // The folder row is made anew without its Reset.
        {"Reset", Scene::settings, [](BusyRig& r) { r.key(Qt::Key_Return); }, nullptr,
         "Show each take in the file manager"},
        {"MIXCLOUD", Scene::takes,
         [](BusyRig& r) {
             r.rig.model->setExporting({{r.take.url, 0.2}});
         },
         [](BusyRig& r) { r.rig.model->setExporting({}); }, nullptr},
        {"MIXCLOUD", Scene::takes,
         [](BusyRig& r) {
             r.rig.model->setMixcloudPages(
                 {{"mix-2026-03-14_21-05-09.caf", "https://www.mixcloud.com/kay/mix/"}});
         },
         nullptr, "Share"},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(std::string(each.control) + " in scene " + std::to_string(static_cast<int>(each.scene)));
        BusyRig r(each.scene);
        ASSERT_TRUE(test::focusByTab(*r.window, each.control));
        const QPointer<QWidget> control = QApplication::focusWidget();
        auto* painted = dynamic_cast<KeyedView*>(control.data());
        // A painted view keeps the focus itself and tells whether a key has it.
        const auto ringed = [&] {
            return painted ? painted->focusedOutline().has_value()
                           : control && !FocusStop::shownRing(*control).isEmpty();
        };

        each.goes(r);
        r.settle();
        EXPECT_TRUE(painted ? QApplication::focusWidget() == painted
                            : FocusPlace::isPlace(QApplication::focusWidget()))
            << "no other control has the focus";
        EXPECT_EQ(ringed(), each.ready != nullptr)
            << "a busy control keeps its ring, one that went shows none";
        const std::string before = r.acts();
        for (const int press : {Qt::Key_Space, Qt::Key_Return, Qt::Key_Enter})
            r.key(press);
        EXPECT_EQ(r.acts(), before) << "no key pressed anything";

        if (each.ready) {
            each.ready(r);
            r.settle();
            EXPECT_EQ(QApplication::focusWidget(), control) << "ready again, it has the focus back";
            EXPECT_TRUE(ringed());
        } else {
            r.key(Qt::Key_Tab);
            EXPECT_EQ(test::focusName(), each.tabThen) << "Tab goes on from where it stood";
        }
    }
}

TEST(BusyControls, ABusyKeyKeepsItsPlaceThroughANewLayout) {
    BusyRig r(Scene::simple);
    ASSERT_TRUE(test::focusByTab(*r.window, "Record"));
    r.key(Qt::Key_Tab);
    auto& window = dynamic_cast<MainWindow&>(*r.window);
    ASSERT_EQ(QApplication::focusWidget(), static_cast<QWidget*>(window.takeKey()));
    r.rig.model->setStarting(true);
    r.settle();
    ASSERT_EQ(FocusPlace::held(), static_cast<QWidget*>(window.takeKey()));

    r.rig.model->setIsAdvanced(true);
    r.settle();
    QWidget* key = window.takeKey();
    EXPECT_EQ(FocusPlace::held(), key) << "the advanced layout's key, busy too, has the place";
    EXPECT_FALSE(FocusStop::shownRing(*key).isEmpty());
    r.rig.model->setStarting(false);
    r.settle();
    EXPECT_EQ(QApplication::focusWidget(), key);
}

} // namespace
} // namespace tolvane
