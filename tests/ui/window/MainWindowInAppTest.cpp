// The main window as the application opens it: links handed over while it is closed, and one run
// of the running services recording through the real recorder tool on a simulated machine.

#include "ui/window/MainWindow.h"

#include "fixtures/SimulatedMachine.h"
#include "fixtures/model/FakePrompts.h"
#include "fixtures/model/ModelRig.h"
#include "model/adapters/RunningServices.h"
#include "ui/controls/StartStopKey.h"
#include "ui/fixtures/WhileRunning.h"
#include "ui/inspector/Inspector.h"
#include "ui/platform/QtExecutor.h"
#include "ui/shell/ApplicationShell.h"
#include "ui/takes/TakesList.h"

#include <QCoreApplication>
#include <QPointer>
#include <algorithm>

#include <gtest/gtest.h>

namespace tolvane {
namespace {

using test::whileRunning;

// Closes the main window and flushes deferred deletions, so that the shell's window lookup answers
// null for a window that was closed.
void closeMain(ApplicationShell& shell) {
    shell.windows().window("main")->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(shell.windows().window("main"), nullptr);
}

TEST(MainWindowInApp, TakesLinksHandedOverWhileItWasClosed) {
    test::ModelRig rig;
    QtExecutor executor;
    ApplicationShell shell(executor, rig.executor, rig.services());
    int guides = 0;
    // Each build of the guide window counts once, so the test can tell whether a link opened it.
    shell.windows().add("guide", [&] {
        ++guides;
        return new QWidget;
    });
    shell.model().setDidSetup(true);
    ASSERT_NE(shell.windows().open("main"), nullptr);
    closeMain(shell);
    // A closed main window holds no meter use; the count rises back to one when a link reopens it.
    EXPECT_EQ(shell.model().meterUsers(), 0);

    // A link arriving with the main window closed reopens it and opens the guide.
    shell.handleMessage("tolvane://guide");
    QCoreApplication::processEvents();
    auto* main = dynamic_cast<MainWindow*>(shell.windows().window("main"));
    ASSERT_NE(main, nullptr);
    EXPECT_TRUE(main->isVisible());
    EXPECT_EQ(shell.model().meterUsers(), 1);
    EXPECT_EQ(guides, 1) << "the guide opens with link control off";
    EXPECT_FALSE(shell.model().errorMessage());

    closeMain(shell);
    // With link control off, a recording link is refused through the model's error message and
    // builds no guide.
    shell.handleMessage("tolvane://record");
    QCoreApplication::processEvents();
    ASSERT_TRUE(shell.model().errorMessage()) << "the model refuses it with link control off";
    EXPECT_NE(shell.model().errorMessage()->find("A link asked Tolvane to record"), std::string::npos);
    EXPECT_EQ(guides, 1);
}

TEST(MainWindowInApp, RecordsStopsAndListsATakeOnTheSimulatedMachine) {
    // The scenario is chosen before the running services are made, so they run on this simulated
    // machine.
    test::useScenario(test::quietControllerScenario());
    QtExecutor executor;
    ApplicationShell shell(
        executor, SystemClock::shared(),
        RunningServices::make(executor, SystemClock::shared(), std::make_shared<test::FakePrompts>()));
    AppModel& model = shell.model();
    model.setDidSetup(true);
    model.setIsAdvanced(true);
    auto* window = dynamic_cast<MainWindow*>(shell.windows().open("main"));
    ASSERT_NE(window, nullptr);
    shell.launchCheck();
    // The start/stop key can only record once detection has finished and a source is selected, so
    // the test waits for both, then for the Ready state.
    ASSERT_TRUE(whileRunning([&] { return model.selected().has_value() && !model.detecting(); }));
    ASSERT_TRUE(whileRunning([&] { return window->takeKey()->state().is<DeckState::Ready>(); }));

    window->takeKey()->click();
    ASSERT_TRUE(whileRunning([&] { return window->takeKey()->state().is<DeckState::Recording>(); }))
        << model.errorMessage().value_or("");
    // Taken while recording, since the recorder is what holds the take's path.
    const auto path = model.recorder()->path;
    // Any elapsed time other than "0:00:00" shows the statistics follow the growing take.
    ASSERT_TRUE(whileRunning([&] {
        return window->inspector()->thisTake()->isVisible() &&
               window->inspector()->shownStats()[0].value != "0:00:00";
    })) << "the take's statistics show as it grows";

    window->takeKey()->click();
    ASSERT_TRUE(whileRunning([&] { return window->takeKey()->state().is<DeckState::Ready>(); }));
    // The listed take is named by the file stem, so "/x/mix.caf" is matched as "mix".
    const QString name = QString::fromStdString(std::filesystem::path(path).stem().string());
    // A QPointer reads null if the list is deleted during the wait, instead of dangling.
    QPointer<TakesList> takes = window->inspector()->takesList();
    ASSERT_NE(takes, nullptr);
    const auto listed = [&] {
        const auto& all = model.takes();
        return std::any_of(all.begin(), all.end(),
                           [&](const Take& take) { return take.name() == name.toStdString(); });
    };
    EXPECT_TRUE(whileRunning([&] {
        // A height of at least one row means the listed take is laid out where it can be seen.
        return takes && listed() && takes->height() >= takes->rowRect(0).height();
    })) << "the take is listed";
    EXPECT_FALSE(window->inspector()->thisTake()->isVisible());
    EXPECT_TRUE(std::filesystem::exists(path));
}

} // namespace
} // namespace tolvane
