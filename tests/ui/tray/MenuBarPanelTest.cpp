/*
 * Tests the menu bar panel on two levels. First it checks the pure choices in PanelLogic: what the
 * key does in each deck state and what the tray icon and tooltip show. Then it builds MenuBarPanel
 * on a bridge rig's model, with callbacks that count opened windows, quits and settings. The tests
 * drive the panel with clicks, Tab and key presses, or with model changes followed by settleViews.
 * They then check model state, focus rings, meter holds and clock digits from the rig executor's
 * clock. Renders go to artifacts.
 */
#include "ui/tray/MenuBarPanel.h"
#include "ui/tray/PanelLogic.h"

#include "fixtures/model/SourceRecords.h"
#include "ui/controls/FaceplateGrain.h"
#include "ui/controls/FocusStop.h"
#include "ui/controls/StartStopKey.h"
#include "ui/deck/DeckClockView.h"
#include "ui/deck/DeckStateDisplay.h"
#include "ui/fixtures/BridgeRig.h"
#include "ui/fixtures/Offscreen.h"
#include "ui/platform/QtExecutor.h"
#include "ui/settings/PlainButton.h"
#include "ui/shell/ApplicationShell.h"
#include "ui/shell/QuitConfirmation.h"

#include <QFontMetrics>
#include <QLabel>
#include <QLayout>

#include "ui/fixtures/Keyboard.h"

#include <gtest/gtest.h>

namespace tolvane {
namespace {

using PanelLogic::KeyAction;

// With a take on the deck, the key stops playback whatever the Playing state's last flag is.
// Without a source it opens setup, and in every other listed state it toggles the take. A failure
// message shows the state's caption so the row can be found.
TEST(PanelLogic, TheKeyStopsPlaybackOpensSetupOrTogglesTheTake) {
    const struct {
        bool takeOnDeck;
        DeckState state;
        KeyAction action;
    } cases[] = {
        {true, {DeckState::Playing{10, 60, false}}, KeyAction::stopPlayback},
        {true, {DeckState::Playing{10, 60, true}}, KeyAction::stopPlayback},
        {false, {DeckState::NoSource{}}, KeyAction::openSetup},
        {false, {DeckState::Listening{}}, KeyAction::toggleTake},
        {false, {DeckState::Ready{}}, KeyAction::toggleTake},
        {false, {DeckState::Recording{}}, KeyAction::toggleTake},
        {false, {DeckState::Starting{}}, KeyAction::toggleTake},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PanelLogic::keyAction(c.takeOnDeck, c.state), c.action)
            << DeckStateDisplay::caption(c.state).toStdString();
}

// The recording time wins over a message: with a time, the tooltip ignores "No level". With no
// time and no message, the tooltip is the bare name with the record symbol.
TEST(PanelLogic, TheTrayShowsTheTakesTimeBeforeAMessage) {
    using PanelLogic::TrayLook;
    EXPECT_EQ(PanelLogic::trayLook(true, "0:12:05", "No level"),
              (TrayLook{Symbol::stopCircleFill, "Tolvane: recording 0:12:05"}));
    EXPECT_EQ(PanelLogic::trayLook(false, "", "No level"),
              (TrayLook{Symbol::exclamationmarkCircle, "Tolvane: No level"}));
    EXPECT_EQ(PanelLogic::trayLook(false, "", std::nullopt), (TrayLook{Symbol::recordCircle, "Tolvane"}));
}

/** A panel on a model from the rig, with the windows it opens and its quits written down. */
struct PanelRig : test::BridgeRig {
    std::vector<std::string> opened;
    int quits = 0;
    int settings = 0;
    // The panel is declared after the three counters because members are initialised in
    // declaration order, and its lambdas capture this to update them. The third callback is left
    // empty. Settings is the fourth.
    MenuBarPanel panel{bridge,
                       rig.executor,
                       {[this](const std::string& id) { opened.push_back(id); },
                        [this] { ++quits; },
                        {},
                        [this] { ++settings; }}};

    static void settle() { test::settleViews(); }
};

TEST(MenuBarPanel, TabWalksTheKeyAndTheButtonsWithTheirRingsAndAFocusedKeyTakesSpace) {
    PanelRig r;
    r.panel.show();
    r.panel.activateWindow();
    PanelRig::settle();
    // No source yet: the key opens setup, and the source menu has nothing to choose.
    const auto walk = test::tabWalk(r.panel, "Open setup");
    EXPECT_EQ(test::names(walk), (std::vector<std::string>{"Open setup", "Open Tolvane", "Show Takes",
                                                           "Settings\u2026", "Quit"}));
    for (const auto& stop : walk)
        EXPECT_TRUE(stop.ringShows) << stop.name;
    // Return on Quit must only quit and open nothing. Space on the key then opens "guide", because
    // there is no source yet.
    ASSERT_TRUE(test::focusByTab(r.panel, "Quit"));
    test::pressKey(r.panel, Qt::Key_Return);
    EXPECT_EQ(r.quits, 1);
    EXPECT_TRUE(r.opened.empty());
    ASSERT_TRUE(test::focusByTab(r.panel, "Open setup"));
    test::saveArtifact(r.panel.grab().toImage(), "tray-panel-focus-key");
    test::pressKey(r.panel, Qt::Key_Space);
    EXPECT_EQ(r.opened, std::vector<std::string>{"guide"});
    EXPECT_FALSE(r.panel.isVisible()) << "the window opened takes the keyboard";
}

TEST(MenuBarPanel, AWindowOpenedFromThePopupClosesItWithTheRingOnItsKey) {
    // As the tray shows it, with no window of the application active: the popup closes for the
    // window that opens from a button while its key still has the focus and the ring.
    test::BridgeRig r;
    QWidget window;
    MenuBarPanel panel(r.bridge, r.rig.executor,
                       {[](const std::string&) {}, [] {}, {}, [&window] { window.show(); }});
    // A popup flag stands in for how the tray shows the panel. The settings callback shows a
    // separate window, which must close the popup and clear the ring left on the key.
    panel.setWindowFlags(Qt::Popup);
    panel.show();
    test::settleViews();
    ASSERT_TRUE(test::focusByTab(panel, "Open setup"));
    ASSERT_FALSE(FocusStop::shownRing(panel.key()).isEmpty());
    panel.button("Settings…").click();
    test::settleViews();
    EXPECT_TRUE(window.isVisible());
    EXPECT_FALSE(panel.isVisible());
    EXPECT_TRUE(FocusStop::shownRing(panel.key()).isEmpty());
}

TEST(MenuBarPanel, TheKeyFollowsTheDeckState) {
    PanelRig p;
    p.settle();
    // The rig's model starts with no source, so a key click opens "guide" and records no record
    // press.
    ASSERT_EQ(p.model->deckState(), DeckState{DeckState::NoSource{}});
    p.panel.key().click();
    EXPECT_EQ(p.opened, std::vector<std::string>{"guide"}) << "no source: the key opens setup";
    EXPECT_FALSE(p.model->recordPressedAt());

    p.model->setStarting(true);
    p.settle();
    // While a take is starting, the key is disabled. Clearing the starting flag enables it again.
    EXPECT_FALSE(p.panel.key().isEnabled()) << "greyed while a take starts";
    p.model->setStarting(false);
    p.settle();
    EXPECT_TRUE(p.panel.key().isEnabled());
}

TEST(MenuBarPanel, TheClockCountsFromTheTakesStart) {
    PanelRig p;
    p.settle();
    EXPECT_EQ(p.panel.clock().face().digits, "00:00");
    EXPECT_FALSE(p.panel.clock().face().lit);

    auto take = test::runningTake("usb", "DDJ-400");
    // A start 3723 s ago is 1 h 2 min 3 s, shown as "1:02:03". Advancing the rig executor by 60
    // moves it to "1:03:03" with no event loop turn.
    take.startedAt = p.rig.executor.now() - std::chrono::seconds(3723);
    p.model->setRecorder(take);
    p.settle();
    EXPECT_EQ(p.panel.clock().face().digits, "1:02:03");
    EXPECT_TRUE(p.panel.clock().face().lit);
    p.rig.executor.advance(60);
    EXPECT_EQ(p.panel.clock().face().digits, "1:03:03");
}

TEST(MenuBarPanel, HoldsTheMeterWhileShown) {
    PanelRig p;
    EXPECT_EQ(p.model->meterUsers(), 0);
    p.panel.show();
    EXPECT_EQ(p.model->meterUsers(), 1);
    // Showing twice must not take a second hold, because the hold is per panel, not per show.
    p.panel.show(); // shown again: still one user
    EXPECT_EQ(p.model->meterUsers(), 1);
    p.panel.hide();
    EXPECT_EQ(p.model->meterUsers(), 0);
    p.panel.show();
    {
        // A panel destroyed while shown gives its hold back too.
        PanelRig other;
        other.panel.show();
        EXPECT_EQ(other.model->meterUsers(), 1);
    }
    EXPECT_EQ(p.model->meterUsers(), 1);
}

TEST(MenuBarPanel, OkDismissesTheMessageAndTheButtonsOpenTheirWindows) {
    PanelRig p;
    p.model->showError("The source went quiet.");
    p.settle();
    EXPECT_TRUE(p.panel.showsMessage());
    // OK clears the model's error, and the panel then stops showing the message.
    p.panel.findChild<PlainButton*>("OK")->click();
    p.settle();
    EXPECT_FALSE(p.model->errorMessage());
    EXPECT_FALSE(p.panel.showsMessage());

    // Each hides the panel first: shown as the tray's popup it would keep the keyboard, and Tab and
    // Space meant for the window would walk the panel to Quit.
    for (const QString& title :
         {QStringLiteral("Open Tolvane"), QStringLiteral("Show Takes"), QStringLiteral("Settings…")}) {
        p.panel.show();
        p.panel.button(title).click();
        EXPECT_FALSE(p.panel.isVisible()) << title.toStdString();
    }
    // Open Tolvane and Show Takes each open "main", and Show Takes also switches the model to
    // takes. Settings runs only the settings callback.
    EXPECT_EQ(p.opened, (std::vector<std::string>{"main", "main"}));
    EXPECT_TRUE(p.model->showsTakes());
    EXPECT_EQ(p.settings, 1);
    p.panel.button("Quit").click();
    EXPECT_EQ(p.quits, 1);
}

TEST(MenuBarPanel, TheSourceStaysOnOneLineAndALongNameEndsInAnEllipsis) {
    // The 20-character threshold separates only the short name from the long name in this
    // two-entry table.
    for (const std::string name : {"DDJ-400", "DDJ-400 with a rather long name that must stay on one line"}) {
        SCOPED_TRACE(name);
        PanelRig p;
        test::arrangeDevice(p.rig, test::inputDevice("usb-1", name));
        p.model->setSources({test::detected(SourceRef::device("usb-1"), name, -9.f)});
        p.model->selectSource(SourceRef::device("usb-1"), false);
        p.settle();
        // The layout is activated so the label has its final geometry before its width and height
        // are measured.
        p.panel.layout()->activate();
        const QLabel& source = p.panel.source();
        const QString shown = source.text();
        EXPECT_LE(QFontMetrics(source.font()).horizontalAdvance(shown), source.width());
        EXPECT_EQ(source.height(), QFontMetrics(source.font()).height()) << "one line";
        EXPECT_EQ(source.accessibleName().toStdString(), name);
        if (name.size() < 20) {
            EXPECT_EQ(shown.toStdString(), name);
        } else {
            // A long name is cut to fit and ends in U+2026. Everything before the ellipsis must be
            // a prefix of the full name, which the accessible name still carries.
            ASSERT_TRUE(shown.endsWith(QChar(0x2026)));
            EXPECT_TRUE(QString::fromStdString(name).startsWith(shown.chopped(1)));
        }
    }
}

TEST(MenuBarPanel, QuitDuringATakeAsksTheQuitQuestion) {
    test::ModelRig rig;
    // This test uses a real ApplicationShell whose recorder is already running a take. Its askQuit
    // records the alert and answers cancel.
    rig.recorder->setRunning(test::runningTake("usb", "DDJ-400"));
    QtExecutor executor;
    std::vector<std::string> asked;
    ApplicationShell::Options options;
    options.askQuit = [&](const Prompts::Alert& alert) {
        asked.push_back(alert.message);
        return std::size_t(QuitConfirmation::cancel);
    };
    ApplicationShell shell(executor, rig.executor, rig.services(), options);
    MenuBarPanel panel(shell.bridge(), rig.executor,
                       {[](const std::string&) {}, [&] { shell.requestQuit(); }});
    panel.button("Quit").click();
    // One click asks exactly one question. Answering cancel must leave the recorder running.
    EXPECT_EQ(asked, std::vector<std::string>{"A take is recording"});
    EXPECT_TRUE(shell.model().recorder()) << "Cancel keeps the take and the application";
}

TEST(MenuBarPanel, Renders) {
    // Fixing the faceplate grain's seed makes the rendered panels repeat from run to run.
    ASSERT_TRUE(FaceplateGrain::fixSeed(7));
    const auto render = [](PanelRig& p, const std::string& name) {
        p.settle();
        // The height comes from heightForWidth at the panel's fixed width, so a long message grows
        // the render instead of being cut off.
        const QSize size(MenuBarPanel::width, p.panel.heightForWidth(MenuBarPanel::width));
        test::saveArtifact(test::renderWidget(p.panel, size), "menu-bar-panel-" + name);
    };
    {
        PanelRig p;
        render(p, "no-source");
    }
    {
        PanelRig p;
        test::arrangeDevice(
            p.rig, test::inputDevice("usb-1", "DDJ-400 with a rather long name that must stay on one line"));
        p.model->setSources({test::detected(
            SourceRef::device("usb-1"), "DDJ-400 with a rather long name that must stay on one line", -9.f)});
        p.model->selectSource(SourceRef::device("usb-1"), false);
        p.model->showError(
            "Tolvane hears nothing from the DDJ-400. Check the cable and the mixer's record output.");
        render(p, "ready-with-message");
    }
    {
        PanelRig p;
        auto take = test::runningTake("usb", "DDJ-400");
        take.startedAt = p.rig.executor.now() - std::chrono::seconds(3723);
        p.model->setRecorder(take);
        render(p, "recording");
    }
    {
        PanelRig p;
        auto take = test::runningTake("usb", "DDJ-400");
        // 307300 ms is 5 min 7.3 s. This is a take still short of an hour, rendered next to the
        // 3723 s one above.
        take.startedAt = p.rig.executor.now() - std::chrono::milliseconds(307300);
        p.model->setRecorder(take);
        render(p, "recording-first-hour");
    }
}

} // namespace
} // namespace tolvane
