// A press that lands on what the press before brought up: a control or window the application
// gives the keyboard to by itself (a stage or window that closes, a dialog that opens) ignores the
// second press of a double tap, and the repeats of a key held since before, and acts on a press of
// its own a double-click interval after the press that led there, or at once when the DJ put the
// keyboard there by Tab or a click. The keyboard the DJ or the window manager brings back, or that
// comes back to a control by itself, takes its first press.

#include "ui/controls/FocusHandoff.h"

#include "ui/controls/StartStopKey.h"
#include "ui/deck/DeckPressArea.h"
#include "ui/deck/DeckRing.h"
#include "ui/guide/GuideSheet.h"
#include "ui/guide/GuideView.h"
#include "ui/guide/LevelPanel.h"
#include "ui/guide/PanelKey.h"
#include "ui/guide/TextLink.h"
#include "ui/platform/AlertDialog.h"
#include "ui/platform/QtPrompts.h"
#include "ui/window/DeckHost.h"
#include "ui/window/MainHeader.h"
#include "ui/window/MainWindow.h"
#include "ui/window/ModeKey.h"
#include "ui/window/WindowRig.h"

#include "ui/fixtures/Keyboard.h"
#include "ui/fixtures/Pointer.h"
#include "ui/takes/TakesRig.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace tolvane {
namespace {

using test::WindowRig;

/**
    The main window on a rig with one take listed, and the Setup window once something opened it:
    the window manager's part, the keyboard back to the main window when Setup closes, is played
    here. `prompts`: the toolkit's own dialogs instead of the rig's fake.
*/
struct Desk {
    WindowRig rig;
    Take take;
    std::unique_ptr<MainWindow> main;
    std::unique_ptr<GuideView> setup;
    /** The Setup window opens on this rig and stage, as the snapshots open it. */
    std::optional<std::string> setupRig;
    int setupStage = 0;

    explicit Desk(bool didSetup = true, std::shared_ptr<Prompts> prompts = nullptr)
        : rig(true, "DJM-450", std::move(prompts)) {
        AppModel& model = *rig.model;
        model.setAccessDecided(true);
        take = test::arrangedTake(rig.rig, (model.takesFolder() / "mix-2026-03-14_21-05-09.caf").string());
        rig.rig.takes->folders[model.takesFolder()] = {take};
        model.reloadTakes();
        model.setDidSetup(didSetup);
        WindowHost host = rig.host();
        host.openWindow = [this](const std::string& id) {
            rig.opened.push_back(id);
            if (id == "guide")
                openSetup();
        };
        main = std::make_unique<MainWindow>(host);
        WindowRig::present(*main);
        rig.pause();
    }

    ~Desk() {
        while (QWidget* popup = QApplication::activePopupWidget())
            popup->close();
        // Answered by nobody, the toolkit's dialogs go before the model they answer.
        for (QWidget* window : QApplication::topLevelWidgets())
            if (auto* dialog = dynamic_cast<QDialog*>(window); dialog && dialog->isVisible())
                dialog->reject();
        settle();
    }

    void openSetup() {
        setup = std::make_unique<GuideView>(
            rig.bridge, rig.rig.executor, rig.rig.executor,
            GuideView::Options{[this] { closeSetup(); }, setupRig, setupStage, true});
        setup->resize(GuideView::minimumSize);
        WindowRig::present(*setup);
    }

    void closeSetup() {
        setup->close();
        main->activateWindow();
    }

    static void settle() {
        WindowRig::settle();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        WindowRig::settle();
    }

    void later(double seconds) {
        rig.rig.executor.advance(seconds);
        settle();
    }

    void key(int key, quint64 timestamp = 0) {
        test::pressKey(*main, key, Qt::NoModifier, timestamp);
        settle();
    }

    /**
        Repeats of `key` held down, as X sends them: a release and a press at the same moment, once
        marked as a repeat and once not, as Qt leaves a pair it did not read in one go.
    */
    void repeat(int key) {
        const auto moment = static_cast<quint64>(rig.rig.executor.monotonicSeconds() * 1000) + 1;
        for (const bool marked : {true, false}) {
            ASSERT_TRUE(QApplication::activePopupWidget() || QApplication::focusWidget());
            test::repeatKey(*main, key, Qt::NoModifier, moment, marked);
            settle();
        }
    }

    /** Tab in the active window until `control` has the focus. */
    void tabTo(QWidget* control) {
        ASSERT_NE(control, nullptr);
        for (int step = 0; step < 60 && QApplication::focusWidget() != control; ++step)
            key(Qt::Key_Tab);
        ASSERT_EQ(QApplication::focusWidget(), control);
    }

    QWidget* setupKey() const { return main->header()->keys().front(); }

    QFileDialog* fileDialog() const {
        for (QWidget* window : QApplication::topLevelWidgets())
            if (auto* dialog = qobject_cast<QFileDialog*>(window); dialog && dialog->isVisible())
                return dialog;
        return nullptr;
    }

    /** The level held at -8 dB until it locks. */
    void lockLevel() {
        for (int reading = 0; reading < 8; ++reading) {
            later(0.5);
            rig.model->setLevels({-11, -12, -8, -14.f - 0.01f * float(reading % 2), false});
            settle();
        }
    }
};

/** A click on `at` in `widget` as the desktop delivers it: `taking` takes the focus by it. */
void clickWithFocus(QWidget& widget, QPoint at, QWidget& taking) {
    taking.setFocus(Qt::MouseFocusReason);
    test::click(widget, at);
    Desk::settle();
}

/** The DJ's own way back: Tab to the next control and Shift+Tab back. */
void tabAndBack(Desk& desk) {
    desk.key(Qt::Key_Tab);
    desk.key(Qt::Key_Backtab);
}

struct Handoff {
    const char* control;
    /** Brings the keyboard to the control the first press is for, the DJ's own way and a while ago. */
    std::function<void(Desk&)> arrange;
    /** After the first press, what the application gave the keyboard to: the control or its window. */
    std::function<QWidget*(Desk&)> handedTo;
    /** What a press there changes. */
    std::function<std::string(Desk&)> acts;
    /** How the DJ puts the keyboard back on it; none where Tab leads elsewhere. */
    std::function<void(Desk&)> byHand = tabAndBack;
    /** What the model does after the first press before the keyboard is handed on; none for nothing. */
    std::function<void(Desk&)> meanwhile = nullptr;
    /** The first press, held down in the test of repeats; then the press that acts there. */
    int first = Qt::Key_Return;
    int again = Qt::Key_Return;
    bool didSetup = true;
    bool playing = false;
    bool ownDialogs = false;
};

/** The focused control when the screen reader names it `name`. */
QWidget* focusNamed(const char* name) {
    return test::focusName() == name ? QApplication::focusWidget() : nullptr;
}

std::vector<Handoff> handoffs() {
    const auto recording = [](Desk& d) {
        std::ostringstream seen;
        seen << d.rig.model->starting() << d.rig.model->recorder().has_value();
        return seen.str();
    };
    const auto setupsOpened = [](Desk& d) { return std::to_string(d.rig.opened.size()); };
    const auto openSetupByKey = [](Desk& d) {
        d.tabTo(d.setupKey());
        d.key(Qt::Key_Return);
        d.rig.pause();
        return d.setup != nullptr;
    };
    return {
        {.control = "FINISH as the level locks, then START · STOP",
         .arrange =
             [](Desk& d) {
                 ASSERT_TRUE(test::focusByTab(*d.main, "Controller, DJ app on this computer"));
                 auto* guide = test::viewIn<GuideView>(*d.main->body());
                 for (int press = 0; press < 6 && guide->flow().stage() != GuideStage::level; ++press) {
                     d.key(Qt::Key_Space);
                     d.rig.pause();
                 }
                 d.lockLevel();
                 ASSERT_EQ(test::focusName(), "FINISH");
                 d.rig.pause();
             },
         .handedTo = [](Desk& d) -> QWidget* { return d.main->takeKey(); },
         .acts = recording,
         .didSetup = false},
        {.control = "Close of the Setup window, then SETUP",
         .arrange =
             [openSetupByKey](Desk& d) {
                 ASSERT_TRUE(openSetupByKey(d));
                 d.tabTo(d.setup->closeKey());
             },
         .handedTo = [](Desk& d) { return d.setupKey(); },
         .acts = setupsOpened},
        {.control = "FINISH of the Setup window, then SETUP",
         .arrange =
             [openSetupByKey](Desk& d) {
                 d.setupRig = "controller-mac";
                 d.setupStage = 3;
                 ASSERT_TRUE(openSetupByKey(d));
                 d.lockLevel();
                 ASSERT_TRUE(d.setup->levelPanel()->finishKey()->isVisible());
                 ASSERT_EQ(QApplication::focusWidget(), d.setup.get())
                     << "Return reaches FINISH as the default";
             },
         .handedTo = [](Desk& d) { return d.setupKey(); },
         .acts = setupsOpened},
        {.control = "Done of a side page, then the link that opened it",
         .arrange =
             [openSetupByKey](Desk& d) {
                 ASSERT_TRUE(openSetupByKey(d));
                 ASSERT_TRUE(test::focusByTab(*d.setup, "Levels, interfaces, hum"));
                 d.key(Qt::Key_Space);
                 ASSERT_NE(d.setup->sheet(), nullptr);
                 d.rig.pause();
                 d.tabTo(d.setup->sheet()->doneButton());
             },
         .handedTo = [](Desk&) { return focusNamed("Levels, interfaces, hum"); },
         .acts = [](Desk& d) { return std::to_string(d.setup->sheet() != nullptr); }},
        // No control focused: the window's own Space, a shortcut, pauses the take on the deck.
        {.control = "Close of the Setup window, then the main window's Space",
         .arrange =
             [](Desk& d) {
                 ASSERT_EQ(QApplication::focusWidget(), d.main.get());
                 d.openSetup();
                 d.rig.pause();
                 d.tabTo(d.setup->closeKey());
             },
         .handedTo = [](Desk& d) -> QWidget* { return d.main.get(); },
         .acts = [](Desk& d) { return std::to_string(d.rig.model->playbackPaused()); },
         .byHand = nullptr,
         .again = Qt::Key_Space,
         .playing = true},
        {.control = "Export As, then the file dialog's Save",
         .arrange =
             [](Desk& d) {
                 d.rig.model->setShowsTakes(true);
                 d.settle();
                 ASSERT_TRUE(test::focusByTab(*d.main, "More"));
                 d.key(Qt::Key_Space);
                 auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
                 ASSERT_NE(menu, nullptr);
                 for (QAction* action : menu->actions())
                     if (action->text() == "Export As")
                         menu->setActiveAction(action);
                 d.key(Qt::Key_Right);
                 auto* formats = qobject_cast<QMenu*>(QApplication::activePopupWidget());
                 ASSERT_NE(formats, nullptr);
                 ASSERT_NE(formats, menu);
                 formats->setActiveAction(formats->actions().front());
                 ASSERT_EQ(formats->activeAction()->text(), "WAV, 24-bit…");
             },
         .handedTo = [](Desk& d) -> QWidget* { return d.fileDialog(); },
         .acts =
             [](Desk& d) {
                 std::ostringstream seen;
                 seen << (d.fileDialog() != nullptr) << d.rig.model->exporting().size();
                 return seen.str();
             },
         // A click on the list of files, then one on the name.
         .byHand =
             [](Desk& d) {
                 QFileDialog* dialog = d.fileDialog();
                 auto* files = dialog->findChild<QAbstractItemView*>(QStringLiteral("treeView"));
                 auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
                 ASSERT_TRUE(files && files->isVisible() && name);
                 clickWithFocus(*files->viewport(), {4, files->viewport()->height() - 4}, *files);
                 clickWithFocus(*name, name->rect().center(), *name);
                 ASSERT_EQ(QApplication::focusWidget(), name);
             },
         .ownDialogs = true},
        {.control = "START · STOP asking before it stops, then Stop and Save",
         .arrange =
             [](Desk& d) {
                 d.rig.model->setConfirmStop(true);
                 d.rig.startTake();
                 d.settle();
                 d.tabTo(d.main->takeKey());
             },
         .handedTo = [](Desk& d) -> QWidget* { return d.main->stopQuestion(); },
         .acts = [](Desk& d) { return std::to_string(d.main->stopQuestion() != nullptr); }},
    };
}

/**
    Runs `check` on each case's desk once the first press has acted and the application has put
    the keyboard where it goes, with what a press there would change as it stands. `stamped`: the
    first press carries the window system's time, given to `check`; else none. Stops at the first
    case that cannot be set up.
*/
void afterEachHandoff(
    const std::function<void(const Handoff&, Desk&, const std::string&, quint64 firstAt)>& check,
    bool stamped = false) {
    for (const auto& each : handoffs()) {
        SCOPED_TRACE(each.control);
        Desk desk(each.didSetup, each.ownDialogs ? std::make_shared<QtPrompts>() : nullptr);
        if (each.playing)
            desk.rig.playTake();
        desk.settle();
        each.arrange(desk);
        if (::testing::Test::HasFatalFailure())
            return;
        const quint64 firstAt = stamped ? test::freshStamp() : 0;
        desk.key(each.first, firstAt);
        if (each.meanwhile)
            each.meanwhile(desk);
        QWidget* handed = each.handedTo(desk);
        QWidget* focus = QApplication::focusWidget();
        EXPECT_TRUE(handed && focus && (focus == handed || handed->isAncestorOf(focus)))
            << "the keyboard is on " << (focus ? focus->metaObject()->className() : "nothing");
        check(each, desk, each.acts(desk), firstAt);
        if (::testing::Test::HasFatalFailure())
            return;
    }
}

TEST(FocusHandoff, TheSecondPressOfADoubleTapDoesNothingAndAPressAfterTheIntervalActs) {
    afterEachHandoff([](const Handoff& each, Desk& desk, const std::string& before, quint64) {
        for (const int press : {Qt::Key_Space, Qt::Key_Return, Qt::Key_Enter}) {
            desk.later(0.1);
            desk.key(press);
            EXPECT_EQ(each.acts(desk), before) << "a second press";
        }
        desk.later(test::doubleClickInterval);
        desk.key(each.again);
        EXPECT_NE(each.acts(desk), before) << "a press of its own";
    });
}

TEST(FocusHandoff, ADoubleTapHoldsByTheKeysOwnTimesWhenTheApplicationIsLateToReadIt) {
    // Busy painting what the first press brought up, the application reads the second after the
    // interval by its own clock; the window system's times still say the DJ tapped twice. And one
    // late to read the first press does not hold a deliberate second one for an interval more.
    afterEachHandoff(
        [](const Handoff& each, Desk& desk, const std::string& before, quint64 firstAt) {
            desk.later(test::doubleClickInterval + 0.5);
            desk.key(each.again, firstAt + 300);
            EXPECT_EQ(each.acts(desk), before) << "the second press of a double tap";
            desk.key(each.again, firstAt + 450);
            EXPECT_NE(each.acts(desk), before) << "a press of its own";
        },
        true);
}

TEST(FocusHandoff, TheRepeatsOfAKeyHeldSinceBeforeDoNothing) {
    afterEachHandoff([](const Handoff& each, Desk& desk, const std::string& before, quint64) {
        for (const double after : {0.05, 0.5, 1.0}) {
            desk.later(after);
            desk.repeat(each.first);
            EXPECT_EQ(each.acts(desk), before);
        }
    });
}

TEST(FocusHandoff, AFocusTheDjGivesByTabOrAClickIsNotGuarded) {
    afterEachHandoff([](const Handoff& each, Desk& desk, const std::string& before, quint64) {
        if (!each.byHand)
            return;
        each.byHand(desk);
        if (::testing::Test::HasFatalFailure())
            return;
        desk.key(each.again);
        EXPECT_NE(each.acts(desk), before) << "the press acts at once";
    });
}

/** The keyboard brought back by the DJ or the window manager, or coming back to a control by itself. */
struct Comeback {
    const char* control;
    /** Puts the keyboard on the control the DJ's own way, a while ago. */
    std::function<void(Desk&)> arrange;
    /** Brings the keyboard back to it. */
    std::function<void(Desk&)> comeBack;
    /** What a press of `key` there changes. */
    std::function<std::string(Desk&)> acts;
    int key = Qt::Key_Space;
};

std::vector<Comeback> comebacks() {
    const auto keyFocused = [](Desk& d) {
        d.tabTo(d.main->takeKey());
        d.later(1);
    };
    const auto recording = [](Desk& d) {
        std::ostringstream seen;
        seen << d.rig.model->starting() << d.rig.model->recorder().has_value()
             << d.rig.rig.background->pending();
        return seen.str();
    };
    return {
        // Alt+Tab, a taskbar, a click on the title bar: the window manager activates the window.
        {.control = "the main window activated again from another window",
         .arrange = keyFocused,
         .comeBack =
             [](Desk& d) {
                 QWidget other;
                 WindowRig::present(other);
                 WindowRig::present(*d.main);
             },
         .acts = recording},
        // A second start brings the window forward by the application's hand, long after any press.
        {.control = "the main window brought forward by a second start",
         .arrange = keyFocused,
         .comeBack =
             [](Desk& d) {
                 QWidget other;
                 WindowRig::present(other);
                 FocusHandoff::handOver(*d.main);
                 WindowRig::present(*d.main);
             },
         .acts = recording},
        // Busy while the take a link asked for starts, its place holds the keyboard until it records.
        {.control = "START · STOP ready again once a link's take records",
         .arrange = keyFocused,
         .comeBack =
             [](Desk& d) {
                 d.rig.model->record();
                 d.settle();
                 ASSERT_FALSE(d.main->takeKey()->isEnabled());
                 d.rig.rig.background->runAll();
                 d.later(0.2);
                 ASSERT_TRUE(d.rig.model->recorder());
             },
         .acts = recording},
        {.control = "Detect Again ready again",
         .arrange =
             [](Desk& d) {
                 d.rig.arrange(WindowRig::Layout::advanced);
                 d.settle();
                 ASSERT_TRUE(test::focusByTab(*d.main, "Detect Again"));
                 d.key(Qt::Key_Space);
             },
         .comeBack = [](Desk& d) { d.later(2); },
         .acts = [](Desk& d) { return std::to_string(d.rig.model->detecting()); }},
        // A popup gives the keyboard back to the control that opened it as it closes.
        {.control = "More, its menu closed",
         .arrange =
             [](Desk& d) {
                 d.rig.model->setShowsTakes(true);
                 d.settle();
                 ASSERT_TRUE(test::focusByTab(*d.main, "More"));
                 d.later(1);
             },
         .comeBack =
             [](Desk& d) {
                 d.key(Qt::Key_Space);
                 ASSERT_NE(QApplication::activePopupWidget(), nullptr);
                 d.later(1);
                 d.key(Qt::Key_Escape);
                 ASSERT_EQ(QApplication::activePopupWidget(), nullptr);
                 ASSERT_EQ(test::focusName(), "More");
             },
         .acts = [](Desk&) { return std::to_string(QApplication::activePopupWidget() != nullptr); }},
    };
}

TEST(FocusHandoff, TheKeyboardTheDjOrTheWindowManagerBringsBackTakesItsFirstPress) {
    for (const auto& each : comebacks()) {
        SCOPED_TRACE(each.control);
        Desk desk;
        each.arrange(desk);
        each.comeBack(desk);
        if (::testing::Test::HasFatalFailure())
            return;
        const std::string before = each.acts(desk);
        desk.key(each.key);
        EXPECT_NE(each.acts(desk), before) << "the first press acts at once";
    }
}

TEST(FocusHandoff, AQuestionAPressOpensIgnoresTheSecondClickOfADoubleClick) {
    for (const bool stamped : {false, true}) {
        SCOPED_TRACE(stamped ? "stamped by the window system" : "made by hand");
        Desk desk;
        desk.rig.model->setConfirmStop(true);
        desk.rig.startTake();
        desk.later(1);
        QWidget& deck = desk.main->deck()->ring().pressArea();
        const quint64 firstAt = stamped ? test::freshStamp() : 0;
        test::click(deck, firstAt);
        desk.settle();
        AlertDialog* question = desk.main->stopQuestion();
        ASSERT_NE(question, nullptr);
        // Stop and Save sits under the pointer; the stalled application reads the click late.
        QPushButton* stop = nullptr;
        for (auto* button : question->findChildren<QPushButton*>())
            if (button->text() == "Stop and Save")
                stop = button;
        ASSERT_NE(stop, nullptr);
        if (stamped)
            desk.later(test::doubleClickInterval + 0.5);
        else
            desk.later(0.2);
        test::click(*stop, stamped ? firstAt + 200 : 0, true);
        desk.settle();
        EXPECT_EQ(desk.main->stopQuestion(), question) << "still asking";
        EXPECT_EQ(desk.rig.rig.background->pending(), 0u) << "the take goes on";

        desk.later(test::doubleClickInterval);
        test::click(*stop, stamped ? firstAt + 1500 : 0);
        desk.settle();
        EXPECT_EQ(desk.rig.rig.background->pending(), 1u) << "a click of its own stops it";
    }
}

TEST(FocusHandoff, AClickThatCompletesADoubleClickOnAMenuEntryActsOnNothing) {
    Desk desk;
    desk.rig.model->setShowsTakes(true);
    desk.settle();
    ASSERT_TRUE(test::focusByTab(*desk.main, "More"));
    desk.key(Qt::Key_Space);
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr);
    QAction* play = nullptr;
    for (QAction* action : menu->actions())
        if (action->text() == "Play on the Deck")
            play = action;
    ASSERT_NE(play, nullptr);
    const quint64 firstAt = test::freshStamp();
    test::click(*menu, menu->actionGeometry(play).center(), firstAt);
    desk.settle();
    ASSERT_TRUE(desk.rig.model->playing()) << "the first click chose the entry";

    // The menu has gone: the second click falls on the header's TAKES, which would leave the page.
    QWidget* takes = desk.main->header()->keys()[1];
    test::click(*takes, firstAt + 250, true);
    desk.settle();
    EXPECT_TRUE(desk.rig.model->showsTakes()) << "the second click acts on nothing";
    test::click(*takes, firstAt + 900);
    desk.settle();
    EXPECT_FALSE(desk.rig.model->showsTakes()) << "a click of its own acts";
}

} // namespace
} // namespace tolvane
