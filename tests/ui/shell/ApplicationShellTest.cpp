// The shell put together, in-process with fakes for its windows and messages.

#include "ui/shell/ApplicationShell.h"
#include "fixtures/Eventually.h"
#include "fixtures/model/ModelJobs.h"
#include "fixtures/model/ModelRig.h"
#include "fixtures/model/SourceRecords.h"
#include "ui/controls/FocusHandoff.h"
#include "ui/controls/FocusStop.h"
#include "ui/controls/StartStopKey.h"
#include "ui/deck/DeckPressArea.h"
#include "ui/deck/DeckRing.h"
#include "ui/fixtures/BridgeRig.h"
#include "ui/fixtures/Keyboard.h"
#include "ui/fixtures/Pointer.h"
#include "ui/inspector/Inspector.h"
#include "ui/platform/DesktopHotkey.h"
#include "ui/platform/QtExecutor.h"
#include "ui/platform/SimulatedHotkeys.h"
#include "ui/platform/SingleInstance.h"
#include "ui/settings/PlainButton.h"
#include "ui/settings/SettingsPane.h"
#include "ui/settings/SettingsRowView.h"
#include "ui/tray/MenuBarPanel.h"
#include "ui/window/DeckHost.h"
#include "ui/window/MainWindow.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QStyleHints>
#include <QTimer>

#include <sys/socket.h>

#include <gtest/gtest.h>

#include <algorithm>

namespace tolvane {
namespace {

TEST(ApplicationShell, StartsTheModelAndRegistersTheHotKey) {
    test::ModelRig rig;
    QtExecutor executor;
    std::function<void(InputMoment)> hotkey;
    ApplicationShell::Options options;
    // The fake captures the hot key's action, reports the key available at once, and returns a
    // shared_ptr<int> as the registration's handle.
    options.registerHotkey = [&](std::function<void(InputMoment)> action,
                                 std::function<void(bool)> available) {
        hotkey = std::move(action);
        available(true);
        return std::make_shared<int>(0);
    };
    ApplicationShell shell(executor, rig.executor, rig.services(), options);
    // Building the shell already polled the recorder at least once.
    EXPECT_GT(rig.recorder->runningCalls, 0) << "the first poll ran";
    ASSERT_TRUE(hotkey);

    shell.model().setHotkeyEnabled(false);
    // {} is an unstamped InputMoment.
    hotkey({});
    test::settleViews();
    // With the hot key switched off, its action leaves no press time and no error.
    EXPECT_FALSE(shell.model().recordPressedAt());
    EXPECT_FALSE(shell.model().errorMessage());
    shell.model().setHotkeyEnabled(true);
    hotkey({});
    test::settleViews();
    // Once switched on, the same action either records a press or reports an error, depending on
    // what the rig can record from.
    EXPECT_TRUE(shell.model().recordPressedAt() || shell.model().errorMessage());
}

TEST(ApplicationShell, MessagesBringTheMainWindowBackAndHandLinksToTheModel) {
    test::ModelRig rig;
    QtExecutor executor;
    ApplicationShell shell(executor, rig.executor, rig.services());
    QWidget* main = shell.windows().open("main");
    ASSERT_NE(main, nullptr);
    // Opening "main" again hands back the same window.
    EXPECT_EQ(shell.windows().open("main"), main) << "one main window";
    main->close();
    // Running the deferred deletions makes the closed window go away, so window("main") returns
    // null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(shell.windows().window("main"), nullptr);

    shell.handleMessage(std::string(SingleInstance::showMainWindow));
    test::settleViews();
    ASSERT_NE(shell.windows().window("main"), nullptr);
    EXPECT_TRUE(shell.windows().window("main")->isVisible());
    EXPECT_FALSE(shell.model().errorMessage());

    // Link control was never allowed here, so the model refuses the link with an error.
    shell.handleMessage("tolvane://record");
    test::settleViews();
    ASSERT_TRUE(shell.model().errorMessage()) << "links are refused until the user allows them";
    EXPECT_NE(shell.model().errorMessage()->find("A link asked Tolvane to record"), std::string::npos);
}

TEST(ApplicationShell, QuitsOnlyAsTheUserAnswersWhileATakeRuns) {
    test::ModelRig rig;
    rig.recorder->setRunning(test::runningTake("usb", "DDJ-400"));
    QtExecutor executor;
    // The answers are taken in order: Cancel for the first question, Keep Recording for the
    // second.
    std::vector<std::size_t> answers{QuitConfirmation::cancel, QuitConfirmation::keepRecording};
    ApplicationShell::Options options;
    int posted = 0;
    // The fake spins the event loop with a job posted to the shell's executor. An unchanged count
    // shows that the executor holds its work while the question is open.
    options.askQuit = [&](const Prompts::Alert&) {
        // The model's work waits while the question is open.
        const int before = posted;
        executor.post([&] { ++posted; });
        QCoreApplication::processEvents();
        EXPECT_EQ(posted, before);
        const auto answer = answers.front();
        answers.erase(answers.begin());
        return answer;
    };
    ApplicationShell shell(executor, rig.executor, rig.services(), options);
    // Cancel keeps the application running; the held job then runs, bringing posted to 1.
    EXPECT_FALSE(shell.confirmQuit());
    QCoreApplication::processEvents();
    EXPECT_EQ(posted, 1);
    // Keep Recording lets it quit.
    EXPECT_TRUE(shell.confirmQuit());
}

TEST(ApplicationShell, ACancelledQuitQuestionGivesTheKeysBackToTheControlThatHadThem) {
    test::ModelRig rig;
    rig.recorder->setRunning(test::runningTake("usb", "DDJ-400"));
    QtExecutor executor;
    ApplicationShell shell(executor, rig.executor, rig.services());
    shell.model().setDidSetup(true);
    auto* main = shell.windows().open("main");
    test::settleViews();
    // Tab moves focus onto the control labelled ADVANCED; that control must get the keys back.
    ASSERT_TRUE(test::focusByTab(*main, "ADVANCED"));
    QWidget* focused = QApplication::focusWidget();

    // The real question, answered with Escape once it is up and has the keys.
    std::function<void()> answer = [&answer, turns = 0]() mutable {
        QWidget* question = QApplication::activeModalWidget();
        if (!question || (!question->isActiveWindow() && ++turns < 100)) {
            QTimer::singleShot(10, answer);
            return;
        }
        test::pressKey(*question, Qt::Key_Escape);
    };
    // Queued before confirmQuit, so it runs inside the question's own event loop.
    QTimer::singleShot(0, answer);
    EXPECT_FALSE(shell.confirmQuit());
    QCoreApplication::processEvents();
    // Focus returns to the same control and shows its focus ring.
    EXPECT_EQ(QApplication::focusWidget(), focused);
    EXPECT_FALSE(FocusStop::shownRing(*focused).isEmpty()) << "with its ring";
}

/**
    A shell on a model that could record from an interface, its tray panel, and the hot key's
    action, with the hot key and links switched on.
*/
struct Entrances {
    test::ModelRig rig;
    QtExecutor executor;
    /** As the application has one: what the keyboard or the pointer is handed is guarded. */
    FocusHandoff handoff{rig.executor};
    std::function<void(InputMoment)> hotkeyAction;
    std::unique_ptr<ApplicationShell> shell;
    std::unique_ptr<MenuBarPanel> panel;

    // Any registerHotkey in the options passed in is replaced by this capturing fake.
    explicit Entrances(ApplicationShell::Options options) {
        options.registerHotkey = [this](std::function<void(InputMoment)> action,
                                        std::function<void(bool)> available) {
            hotkeyAction = std::move(action);
            available(true);
            return std::make_shared<int>(0);
        };
        // The rig reports a USB DDJ-400 input that a take can record from.
        test::arrangeDevice(rig, test::inputDevice("usb", "DDJ-400"));
        shell =
            std::make_unique<ApplicationShell>(executor, rig.executor, rig.services(), std::move(options));
        AppModel& model = shell->model();
        // Hot key, links and access are all switched on, so every entrance below can start or stop
        // a take.
        model.setHotkeyEnabled(true);
        model.setAllowsURLControl(true);
        model.setAccessDecided(true);
        model.setSources({test::detected(SourceRef::device("usb"), "DDJ-400", -8.f)});
        model.setSelected(SourceRef::device("usb"));
        // The actions are positional: the third hands a press to shell->enter, the fifth performs
        // Record, the sixth forwards the hot key, and the fourth is left empty.
        panel = std::make_unique<MenuBarPanel>(
            shell->bridge(), rig.executor,
            MenuBarPanel::Actions{[](const std::string&) {},
                                  [] {},
                                  [this](std::function<void()> press) { shell->enter(std::move(press)); },
                                  {},
                                  [this] { shell->perform(MenuCommands::Command::record); },
                                  [this](InputMoment at) { shell->hotkey(at); }});
        test::settleViews();
    }

    /** The hot key pressed at `stamp` on the window system's clock (0: unstamped). */
    void hotkey(std::uint64_t stamp = 0) const { hotkeyAction({stamp, false}); }

    /** Whether the model has begun to stop a take or to start one. */
    bool acted() const { return rig.background->pending() > 0 || shell->model().starting(); }

    /** Hands a link over as a start that waits to hear what became of it. */
    void linkFromAStart(const std::string& link) {
        // One end of a Unix socket pair stays here as start; the other goes to the shell with the
        // link, so the shell can write back what became of it.
        int ends[2];
        ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends), 0);
        start = UniqueFd(ends[1]);
        shell->handleMessage(HandedLink(link, UniqueFd(ends[0])));
    }
    /** What the start has heard by now: "quit", "done" and what became of the link, or nothing yet. */
    std::string startHeard() const {
        // Drains whatever is queued without blocking, and appends it to heard, so each call
        // returns everything heard so far.
        char words[256];
        ssize_t got;
        // MSG_DONTWAIT makes recv return at once. The loop ends on 0 (the shell closed its end) or
        // −1 (nothing more for now).
        while ((got = ::recv(start.get(), words, sizeof words, MSG_DONTWAIT)) > 0)
            heard.append(words, std::size_t(got));
        return heard;
    }

    // Stays empty unless linkFromAStart ran; the tests use its truth to ask whether a start is
    // waiting.
    UniqueFd start;
    // Mutable so the const startHeard can keep what it has read.
    mutable std::string heard;
};

struct Entrance {
    const char* name;
    std::function<void(Entrances&)> press;
};

// Five entrances; only the fourth leaves a start waiting to hear back.
const Entrance entrances[] = {
    {"the hot key", [](Entrances& in) { in.hotkey(); }},
    {"the tray panel's key", [](Entrances& in) { in.panel->key().click(); }},
    {"a link handed over", [](Entrances& in) { in.shell->handleMessage("tolvane://toggle"); }},
    {"a link from a start that waits", [](Entrances& in) { in.linkFromAStart("tolvane://toggle"); }},
    // As SingleInstance hands messages on: through the executor, where the question holds them.
    {"a link handed over through the executor",
     [](Entrances& in) { in.executor.post([&in] { in.shell->handleMessage("tolvane://toggle"); }); }},
};

// Every entrance meets every answer. The press arrives while the quit question is open and must
// wait for the answer.
TEST(ApplicationShell, WhatComesInDuringTheQuitQuestionWaitsAndTheAnswerDecides) {
    const struct {
        std::size_t answer;
        bool quits;
        int recorderStops;
        bool acted;
    } answers[] = {
        // The take goes on in the recorder tool as the user chose; the press does not stop it.
        {QuitConfirmation::keepRecording, true, 0, false},
        // Stopped by the quit itself: the press neither stops it again nor starts another take.
        {QuitConfirmation::stopAndSave, true, 1, false},
        // The user stays: the press is carried out on the take that still records.
        {QuitConfirmation::cancel, false, 0, true},
    };
    for (const auto& entrance : entrances)
        for (const auto& answer : answers) {
            const std::string name = std::string(entrance.name) + ", answer " + std::to_string(answer.answer);
            // Set right after the Entrances is built. askQuit runs only inside confirmQuit, so it
            // never sees null.
            Entrances* in = nullptr;
            ApplicationShell::Options options;
            options.askQuit = [&](const Prompts::Alert&) {
                entrance.press(*in);
                test::settleViews(); // the dialog's own event loop
                EXPECT_FALSE(in->acted()) << name << ": acted under the question";
                return answer.answer;
            };
            // This local shadows the global entrances array for the rest of the loop body; the
            // outer loop is already bound to the array.
            Entrances entrances(std::move(options));
            in = &entrances;
            // Both the rig's recorder and the model are told that a take runs, so confirmQuit
            // asks.
            in->rig.recorder->setRunning(test::runningTake("usb", "DDJ-400"));
            in->shell->model().setRecorder(test::runningTake("usb", "DDJ-400"));
            test::settleViews();

            EXPECT_EQ(in->shell->confirmQuit(), answer.quits) << name;
            test::settleViews();
            // Only Stop and Save stops the recorder, once.
            EXPECT_EQ(in->rig.recorder->stops, answer.recorderStops) << name;
            EXPECT_EQ(in->acted(), answer.acted) << name;
            if (in->start) {
                // A waiting start hears "doneheld" when its press was carried out, and "quit" when
                // the application quit instead.
                EXPECT_EQ(in->startHeard(), answer.acted ? "doneheld" : "quit") << name;
            }
            // What comes in after the answer acts as ever.
            if (answer.quits) {
                // After a quitting answer, a further press is taken again.
                entrance.press(*in);
                test::settleViews();
                EXPECT_TRUE(in->acted()) << name << ": later presses are taken";
            }
        }
}

TEST(ApplicationShell, WhatComesInDuringTheMoveOfferWaitsForItsEnd) {
    for (const auto& entrance : entrances)
        for (const bool ending : {false, true}) {
            const std::string name = std::string(entrance.name) + (ending ? ", moved" : ", not now");
            Entrances* in = nullptr;
            ApplicationShell::Options options;
            // Returning true means the application moved and ends; false means not now, and it
            // goes on.
            options.offerMove = [&](bool takeRunning) {
                EXPECT_FALSE(takeRunning);
                entrance.press(*in);
                test::settleViews();
                EXPECT_FALSE(in->acted()) << name << ": a take started under the offer";
                return ending;
            };
            Entrances entrances(std::move(options));
            in = &entrances;

            // launchCheck is what makes the shell show the move offer.
            in->shell->launchCheck();
            test::settleViews();
            EXPECT_EQ(in->acted(), !ending)
                << name << ": the press starts a take only when the application goes on";
            if (in->start) {
                EXPECT_EQ(in->startHeard(), ending ? "quit" : "doneheld") << name;
            }
        }
}

TEST(ApplicationShell, OnceItQuitsNothingThatComesInActsAndAWaitingStartHearsSo) {
    for (const auto& entrance : entrances) {
        Entrances in({});
        // The quit is asked for before anything comes in, so every entrance must be turned away.
        in.shell->requestQuit();
        entrance.press(in);
        test::settleViews();
        EXPECT_FALSE(in.acted()) << entrance.name;
        if (in.start) {
            EXPECT_EQ(in.startHeard(), "quit") << entrance.name;
        }
    }
}

TEST(ApplicationShell, AStartHearsWhetherWhatItsLinkNamesHoldsOrWhyNot) {
    // Refusals start with this prefix and end with a reason and a newline. Successes are heard as
    // "doneheld".
    const std::string refused = "doneno:";
    const std::string notStarted = refused + "Tolvane did not start a take: ";
    const struct {
        const char* what;
        const char* link;
        std::function<void(Entrances&)> arrange;
        std::string heard;
        bool afterListening = false;
    } cases[] = {
        {"a take starts", "tolvane://record", [](Entrances&) {}, "doneheld"},
        {"links not allowed", "tolvane://record",
         [](Entrances& in) { in.shell->model().setAllowsURLControl(false); },
         refused + "A link asked Tolvane to record. Links are ignored until you allow them in Settings "
                   "(\"Let links control recording\").\n"},
        {"the guide, links not allowed", "tolvane://guide",
         [](Entrances& in) { in.shell->model().setAllowsURLControl(false); }, "doneheld"},
        {"a view", "tolvane://takes", [](Entrances&) {}, "doneheld"},
        {"a stop with no take", "tolvane://stop", [](Entrances&) {}, "doneheld"},
        {"record right after stop", "tolvane://record",
         [](Entrances& in) {
             // A stop right before the link leaves the last take still ending when the record link
             // arrives.
             in.shell->model().setRecorder(test::runningTake("usb", "DDJ-400"));
             in.shell->handleMessage("tolvane://stop");
             test::settleViews();
         },
         notStarted + "the last take is still ending. Try again once it is saved.\n"},
        {"no source", "tolvane://toggle", [](Entrances& in) { in.shell->model().setSelected(std::nullopt); },
         notStarted +
             "There is nothing to record from yet. Choose a source, or press SETUP at the top of the "
             "window.\n"},
        {"a link that names no verb", "tolvane://bogus", [](Entrances&) {},
         refused +
             "Tolvane has no link \"tolvane://bogus\". Its links are tolvane://record, tolvane://stop, "
             "tolvane://toggle, tolvane://play, tolvane://stop-playback, tolvane://takes, tolvane://deck, "
             "tolvane://simple, tolvane://advanced and tolvane://guide.\n"},
        {"a toggle while the take starts", "tolvane://toggle",
         [](Entrances& in) { in.shell->model().record(); },
         refused + "Tolvane did not stop the take: it is still starting. Try again once it records.\n"},
        {"a record that waits for listening, which finds the source", "tolvane://record",
         [](Entrances& in) {
             // With no source selected and detection started with true, the record link waits for
             // listening to find the source.
             in.shell->model().setSelected(std::nullopt);
             in.shell->model().detectSources(true);
         },
         "doneheld", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Entrances in({});
        // Tracing is switched on so the link's trace line can be checked at the end.
        in.rig.traceOn();
        in.shell->model().setDidSetup(true);
        c.arrange(in);
        in.linkFromAStart(c.link);
        test::settleViews();
        if (c.afterListening) {
            // Until listening ends, the start has heard only "done".
            EXPECT_EQ(in.startHeard(), "done") << "acted on; what became of it comes as listening ends";
            // The detection listens for its real moment on the application's executor.
            EXPECT_TRUE(test::eventually(
                [&] {
                    QCoreApplication::processEvents();
                    return in.startHeard() != "done";
                },
                30));
            EXPECT_TRUE(in.shell->model().starting());
        }
        EXPECT_EQ(in.startHeard(), c.heard);
        // Every link is traced, also the one the window acts on itself.
        const std::string line = std::string("link: ") + c.link + ", allowed " +
                                 (in.shell->model().allowsURLControl() ? "true" : "false");
        const auto& traced = test::traced(in.rig);
        EXPECT_NE(std::find(traced.begin(), traced.end(), line), traced.end()) << line;
    }
}

TEST(ApplicationShell, SettingsOpenFromEveryLayoutThroughTheMenuAndTheTrayPanel) {
    const struct {
        const char* name;
        bool isAdvanced;
        bool showsTakes;
        bool fromTray;
        bool mainOpen;
    } cases[] = {
        {"simple, File > Settings…", false, false, false, true},
        {"advanced, File > Settings…", true, false, false, true},
        {"the takes page over simple, File > Settings…", false, true, false, true},
        {"the takes page over advanced, File > Settings…", true, true, false, true},
        {"the takes page, the tray panel", true, true, true, true},
        {"the main window closed, the tray panel", false, true, true, false},
    };
    for (const auto& each : cases) {
        test::ModelRig rig;
        QtExecutor executor;
        ApplicationShell shell(executor, rig.executor, rig.services());
        AppModel& model = shell.model();
        model.setDidSetup(true);
        model.setIsAdvanced(each.isAdvanced);
        model.setShowsTakes(each.showsTakes);
        if (each.mainOpen)
            shell.windows().open("main");
        test::settleViews();

        // The panel's first action opens a window by id, the second does nothing, the third is
        // empty, and the fourth performs Settings.
        MenuBarPanel panel(shell.bridge(), rig.executor,
                           {[&](const std::string& id) { shell.windows().open(id); },
                            [] {},
                            {},
                            [&] { shell.perform(MenuCommands::Command::settings); }});
        if (each.fromTray) {
            panel.button("Settings…").click();
        } else {
            // Looks for the main window's Settings… action by its text; if several match, the last
            // one wins.
            QAction* settings = nullptr;
            for (QAction* action : shell.windows().window("main")->findChildren<QAction*>())
                if (action->text() == "Settings…")
                    settings = action;
            ASSERT_NE(settings, nullptr) << each.name;
            EXPECT_EQ(settings->shortcut(), QKeySequence("Ctrl+,")) << each.name;
            settings->trigger();
        }
        test::settleViews();

        // Whatever the starting layout, Settings ends with the main window shown on the advanced
        // route, its inspector showing the settings face, and the model switched to advanced.
        const auto* main = dynamic_cast<MainWindow*>(shell.windows().window("main"));
        ASSERT_NE(main, nullptr) << each.name;
        EXPECT_TRUE(main->isVisible()) << each.name;
        EXPECT_EQ(main->route(), WindowRoute::advanced) << each.name;
        ASSERT_NE(main->inspector(), nullptr) << each.name;
        EXPECT_TRUE(main->inspector()->settingsFace()->isVisible()) << each.name;
        EXPECT_TRUE(model.isAdvanced()) << each.name;
    }
}

TEST(ApplicationShell, TheSettingsSayWhetherTheDesktopLetsTheHotKeyBeRegistered) {
    test::ModelRig rig;
    QtExecutor executor;
    SimulatedHotkeys* desktop = nullptr;
    bool refusing = true;
    ApplicationShell::Options options;
    options.registerHotkey = [&](std::function<void(InputMoment)> action,
                                 std::function<void(bool)> available) {
        // Each registration makes a new simulated service that refuses or not by the flag's value
        // at that moment. desktop keeps a pointer to it so its decision can be changed later.
        auto service = std::make_unique<SimulatedHotkeys>();
        service->refusing = refusing;
        desktop = service.get();
        return DesktopHotkey::hold(std::move(service), std::move(action), std::move(available));
    };
    // Processes events, then reads the hot key row's help; "no inspector" when there is no main
    // window or inspector to read.
    const auto helpShown = [](ApplicationShell& shell) {
        QCoreApplication::processEvents();
        auto* main = dynamic_cast<MainWindow*>(shell.windows().window("main"));
        if (main == nullptr || main->inspector() == nullptr)
            return std::string("no inspector");
        const auto* row = main->inspector()->settingsFace()->row(SettingsItem::hotkey);
        return row->help()->text().toStdString();
    };
    const std::string works = "Ctrl+Alt+Super+R starts and stops a take while your DJ app is in front.";

    {
        // The first shell lives only in this block, so it is gone before the second one registers.
        ApplicationShell shell(executor, rig.executor, rig.services(), options);
        EXPECT_FALSE(shell.hotkeyAvailable()) << "another program holds the key";
        shell.model().setDidSetup(true);
        shell.model().setIsAdvanced(true);
        shell.model().setShowsSettings(true);
        shell.windows().open("main");
        EXPECT_NE(helpShown(shell), works);
    }

    // A portal answers after the registration, and the user may take the key back later.
    refusing = false;
    ApplicationShell shell(executor, rig.executor, rig.services(), options);
    shell.model().setDidSetup(true);
    shell.model().setIsAdvanced(true);
    shell.model().setShowsSettings(true);
    shell.windows().open("main");
    EXPECT_EQ(helpShown(shell), works);
    // The desktop takes the key back; the help stops saying it works, and says so again after
    // decide(true).
    desktop->decide(false);
    EXPECT_FALSE(shell.hotkeyAvailable());
    EXPECT_NE(helpShown(shell), works);
    desktop->decide(true);
    EXPECT_EQ(helpShown(shell), works);
}

/** The desktop's double-click interval for one test; Qt's own is 400 ms. */
struct DesktopDoubleClick {
    // The default member initializer runs before the constructor body, so before holds the
    // interval as it was; the destructor restores it.
    int before = QGuiApplication::styleHints()->mouseDoubleClickInterval();
    explicit DesktopDoubleClick(int milliseconds) {
        QGuiApplication::styleHints()->setMouseDoubleClickInterval(milliseconds);
    }
    ~DesktopDoubleClick() { QGuiApplication::styleHints()->setMouseDoubleClickInterval(before); }
};

MainWindow& mainWindow(Entrances& in) {
    // Assumes the main window is open and is a MainWindow; otherwise the null result is
    // dereferenced.
    return *dynamic_cast<MainWindow*>(in.shell->windows().window("main"));
}

/** File's first item: Record, or Stop Recording while a take runs. */
QAction& recordItem(Entrances& in) {
    // The File menu is the bar's first action, and Record is its first item.
    auto* bar = static_cast<QMenuBar*>(mainWindow(in).layout()->menuBar());
    return *bar->actions().front()->menu()->actions().front();
}

/** A key pressed with the deck's start/stop key focused by Tab, or where a question took the keyboard. */
void keyOnTheDeck(Entrances& in, int key, quint64 stamp) {
    StartStopKey& deckKey = *mainWindow(in).takeKey();
    const QWidget* focus = QApplication::focusWidget();
    // Focus moves to the deck's key only when nothing has focus or another control in the main
    // window has it. Focus in another window, such as an open question, is left where it is.
    if (!focus || (focus->window() == &mainWindow(in) && focus != &deckKey))
        deckKey.setFocus(Qt::TabFocusReason);
    test::pressKey(mainWindow(in), key, Qt::NoModifier, stamp);
}

/** One of the take's toggles pressed as a person does, at `stamp` on the window system's clock. */
using Press = std::function<void(Entrances&, quint64 stamp)>;

/** Two presses of the take's toggles as a person makes them. */
struct DoubleTap {
    const char* name;
    Press first;
    Press second;
    bool firstAsks;      ///< with "Ask before stopping" on, the first kind of press asks before it stops
    bool stamped = true; ///< the window system stamps the press (File > Record is triggered by hand)
};

const Press deckKeyClicked = [](Entrances& in, quint64 at) { test::click(*mainWindow(in).takeKey(), at); };
const Press deckArea = [](Entrances& in, quint64 at) {
    test::click(mainWindow(in).deck()->ring().pressArea(), at);
};
const Press hotkey = [](Entrances& in, quint64 at) { in.hotkey(at); };
const Press ctrlR = [](Entrances& in, quint64 at) {
    test::pressKey(mainWindow(in), Qt::Key_R, Qt::ControlModifier, at);
};

// Ten kinds of double tap; only File > Record is unstamped, and the late-reading test skips it.
const DoubleTap doubleTaps[] = {
    {"the deck's key, clicked", deckKeyClicked, deckKeyClicked, true},
    {"the deck's key, Space", [](Entrances& in, quint64 at) { keyOnTheDeck(in, Qt::Key_Space, at); },
     [](Entrances& in, quint64 at) { keyOnTheDeck(in, Qt::Key_Space, at); }, true},
    {"the deck's key, Return", [](Entrances& in, quint64 at) { keyOnTheDeck(in, Qt::Key_Return, at); },
     [](Entrances& in, quint64 at) { keyOnTheDeck(in, Qt::Key_Return, at); }, true},
    {"the deck's press area", deckArea, deckArea, true},
    {"a double click on the deck", deckArea,
     [](Entrances& in, quint64 at) { test::click(mainWindow(in).deck()->ring().pressArea(), at, true); },
     true},
    {"the tray panel's key", [](Entrances& in, quint64 at) { test::click(in.panel->key(), at); },
     [](Entrances& in, quint64 at) { test::click(in.panel->key(), at); }, false},
    {"File > Record", [](Entrances& in, quint64) { recordItem(in).trigger(); },
     [](Entrances& in, quint64) { recordItem(in).trigger(); }, false, false},
    {"Ctrl+R", ctrlR, ctrlR, false},
    {"the hot key", hotkey, hotkey, false},
    // One guard for every toggle: the deck's key and the hot key just after it are a double tap too.
    {"the deck's key, then the hot key", deckKeyClicked, hotkey, true},
};

/** The shell with the main window's simple deck shown and active; `confirmStop`: ask before stopping. */
std::unique_ptr<Entrances> entrancesWithTheDeck(bool confirmStop) {
    // Default options: the Entrances constructor supplies the hot-key fake, and nothing else is
    // faked.
    auto in = std::make_unique<Entrances>(ApplicationShell::Options{});
    in->shell->model().setDidSetup(true);
    in->shell->model().setConfirmStop(confirmStop);
    QWidget& main = *in->shell->windows().open("main");
    // Activated so that key presses reach the main window.
    main.activateWindow();
    test::settleViews();
    return in;
}

/** Lets the background work run (a start or a stop) and the model take in what came of it. */
void settleTake(Entrances& in) {
    test::settleViews();
    // Runs the queued start or stop, with the views settled before and after.
    in.rig.background->runAll();
    test::settleViews();
}

/** Waits as a person does between two presses of their own. */
void pause(Entrances& in) {
    // The rig's clock counts seconds, so one second passes here, well past any double-click
    // interval.
    in.rig.executor.advance(1.0);
    test::settleViews();
}

TEST(ApplicationShell, ADoubleTapActsOnceWhetherItStartsOrStopsTheTake) {
    // A 600 ms interval: 0.15 s after the starting press, and then 0.5 s after it, both still
    // count as part of one double tap.
    const DesktopDoubleClick desktop(600);
    for (const auto& tap : doubleTaps)
        for (const bool confirmStop : {false, true}) {
            const std::string name = std::string(tap.name) + (confirmStop ? ", asking before stopping" : "");
            auto in = entrancesWithTheDeck(confirmStop);
            const AppModel& model = in->shell->model();
            // The first press starts the take. A second press 150 ms later and a third 500 ms
            // after the first are both within 600 ms, so neither stops it.
            tap.first(*in, 0);
            settleTake(*in);
            ASSERT_TRUE(model.recorder()) << name;
            in->rig.executor.advance(0.15);
            tap.second(*in, 0);
            // Past Qt's own 400 ms, within the desktop's 600 of the press that acted.
            in->rig.executor.advance(0.35);
            tap.first(*in, 0);
            test::settleViews();
            EXPECT_TRUE(model.recorder()) << name;
            EXPECT_EQ(in->rig.background->pending(), 0u) << name << ": a stop was sent";
            EXPECT_EQ(mainWindow(*in).stopQuestion(), nullptr) << name << ": asked to stop";

            // To be sure it stopped, the DJ taps twice; the stop is done before the second tap.
            pause(*in);
            tap.first(*in, 0);
            // Stopping asks only with Ask Before Stopping on and a first press of a kind that
            // asks.
            const bool asks = confirmStop && tap.firstAsks;
            // When a question is up, the stop waits on it, so the background work is not run yet.
            if (!asks)
                settleTake(*in);
            in->rig.executor.advance(0.25);
            // 250 ms after the stopping press, so it is part of the same double tap and must not
            // start a new take.
            tap.second(*in, 0);
            settleTake(*in);
            EXPECT_EQ(in->rig.recorder->starts, 1) << name << ": a take started again";
            EXPECT_FALSE(model.starting()) << name;
            EXPECT_EQ(model.recorder().has_value(), asks) << name;
            if (asks) {
                EXPECT_NE(mainWindow(*in).stopQuestion(), nullptr) << name << ": asks as ever";
                EXPECT_EQ(in->rig.recorder->stops, 0) << name;
            } else {
                EXPECT_EQ(in->rig.recorder->stops, 1) << name << ": stops as ever";
            }
        }
}

// Stamped taps only. The presses' own stamps decide, not the moment they are read.
TEST(ApplicationShell, ADoubleTapReadLateHoldsByThePressesOwnTimes) {
    const DesktopDoubleClick desktop(400);
    for (const auto& tap : doubleTaps) {
        if (!tap.stamped)
            continue;
        SCOPED_TRACE(tap.name);
        auto in = entrancesWithTheDeck(false);
        const quint64 firstAt = test::freshStamp();
        tap.first(*in, firstAt);
        settleTake(*in);
        ASSERT_TRUE(in->shell->model().recorder());
        // The window stalls half a second between two presses 190 ms apart.
        in->rig.executor.advance(0.5);
        // The second press is read after a 0.5 s stall, but it is stamped 190 ms after the first,
        // within 400, so it is ignored.
        tap.second(*in, firstAt + 190);
        test::settleViews();
        EXPECT_EQ(in->rig.background->pending(), 0u) << "the second press of a double tap stopped it";
        // A deliberate press 450 ms after the one that started the take, read at once, stops it.
        tap.first(*in, firstAt + 450);
        test::settleViews();
        EXPECT_EQ(in->rig.background->pending(), 1u) << "a press of its own";
    }
}

TEST(ApplicationShell, AKeyHeldDownTogglesTheTakeOnce) {
    const DesktopDoubleClick desktop(400);
    const struct {
        const char* name;
        int key;
        Qt::KeyboardModifiers modifiers;
        std::function<QWidget&(Entrances&)> focus;
    } holds[] = {
        {"Ctrl+R", Qt::Key_R, Qt::ControlModifier, [](Entrances& in) -> QWidget& { return mainWindow(in); }},
        {"Space on the deck's key", Qt::Key_Space, Qt::NoModifier,
         [](Entrances& in) -> QWidget& { return *mainWindow(in).takeKey(); }},
        {"Return on the deck's key", Qt::Key_Return, Qt::NoModifier,
         [](Entrances& in) -> QWidget& { return *mainWindow(in).takeKey(); }},
        {"Space on the deck", Qt::Key_Space, Qt::NoModifier,
         [](Entrances& in) -> QWidget& { return mainWindow(in).deck()->ring().pressArea(); }},
    };
    for (const auto& hold : holds) {
        SCOPED_TRACE(hold.name);
        auto in = entrancesWithTheDeck(false);
        hold.focus(*in).setFocus(Qt::TabFocusReason);
        // The press acts as it goes down, and the start is quick: the deck's key is ready again
        // while the key is still held.
        test::holdKey(mainWindow(*in), hold.key, hold.modifiers, test::freshStamp(), 1.25, [&] {
            settleTake(*in);
            EXPECT_TRUE(in->shell->model().recorder()) << "recording once the key is down";
        });
        settleTake(*in);
        // One start and no stop: holding the key toggles the take only once.
        EXPECT_EQ(in->rig.recorder->starts, 1);
        EXPECT_EQ(in->rig.recorder->stops, 0);
        EXPECT_TRUE(in->shell->model().recorder()) << "one new take records";
    }
}

TEST(ApplicationShell, CtrlRAndTheHotKeyActWhileTheTrayPanelHoldsTheKeyboard) {
    const struct {
        const char* name;
        Qt::KeyboardModifiers modifiers;
        bool hotkeyEnabled;
        bool records;
    } keys[] = {
        {"Ctrl+R", Qt::ControlModifier, true, true},
        {"the hot key", Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier, true, true},
        {"the hot key switched off", Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier, false, false},
    };
    for (const auto& key : keys) {
        SCOPED_TRACE(key.name);
        auto in = entrancesWithTheDeck(false);
        in->shell->model().setHotkeyEnabled(key.hotkeyEnabled);
        // As a popup, the panel holds the keyboard, which the assertion below confirms.
        in->panel->setWindowFlags(Qt::Popup);
        in->panel->show();
        test::settleViews();
        ASSERT_EQ(QApplication::activePopupWidget(), in->panel.get());
        // With Ctrl+Alt+Meta, R is the hot key's combination here; with the hot key switched off
        // it must not record.
        test::pressKey(*in->panel, Qt::Key_R, key.modifiers, test::freshStamp());
        settleTake(*in);
        EXPECT_EQ(in->shell->model().recorder().has_value(), key.records);
        in->panel->hide();
    }
}

TEST(ApplicationShell, ALinkStopsATakeAPersonHasJustStartedAtOnce) {
    const DesktopDoubleClick desktop(400);
    for (const auto& tap : doubleTaps)
        for (const char* link : {"tolvane://toggle", "tolvane://stop"}) {
            const std::string name = std::string(tap.name) + ", " + link;
            // Ask Before Stopping is on, yet a link 150 ms after the start still queues the stop
            // at once, without waiting for an answer or a double-tap interval.
            auto in = entrancesWithTheDeck(true);
            tap.first(*in, 0);
            settleTake(*in);
            ASSERT_TRUE(in->shell->model().recorder()) << name;
            in->rig.executor.advance(0.15);
            in->shell->handleMessage(link);
            test::settleViews();
            EXPECT_EQ(in->rig.background->pending(), 1u) << name;
        }
}

TEST(ApplicationShell, APressWhileTheTakeStartsDoesNothingThenOrOnceItRecords) {
    const DesktopDoubleClick desktop(400);
    auto in = entrancesWithTheDeck(false);
    in->hotkey();
    test::settleViews();
    // While the take starts, the deck's key is greyed out.
    ASSERT_TRUE(in->shell->model().starting());
    EXPECT_FALSE(mainWindow(*in).takeKey()->isEnabled());
    // The deck's controls are greyed: the hot key and the menu still reach the model.
    in->rig.executor.advance(0.3);
    in->hotkey();
    recordItem(*in).trigger();
    test::settleViews();
    EXPECT_EQ(in->rig.background->pending(), 1u) << "only the start";
    in->rig.background->runAll();
    test::settleViews();
    EXPECT_TRUE(in->shell->model().recorder());
    EXPECT_EQ(in->rig.recorder->starts, 1);
    EXPECT_EQ(in->rig.background->pending(), 0u) << "nothing waited to stop it";

    // Counted from the press that started it, not from those the start refused.
    in->rig.executor.advance(0.15);
    in->hotkey();
    test::settleViews();
    EXPECT_EQ(in->rig.background->pending(), 1u);
}

} // namespace
} // namespace tolvane
