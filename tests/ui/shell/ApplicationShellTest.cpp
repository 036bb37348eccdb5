// The shell put together: in-process with fakes for its windows and messages, and once with the
// running services recording through the real recorder tool on a simulated machine.

#include "ui/shell/ApplicationShell.h"
#include "fixtures/Eventually.h"
#include "fixtures/SimulatedMachine.h"
#include "fixtures/model/FakePrompts.h"
#include "fixtures/model/ModelRig.h"
#include "fixtures/model/SourceRecords.h"
#include "model/adapters/RunningServices.h"
#include "ui/platform/QtExecutor.h"
#include "ui/platform/SingleInstance.h"
#include "ui/shell/RecordWindow.h"

#include <QCoreApplication>
#include <QPushButton>

#include <gtest/gtest.h>

namespace tolvane {
namespace {

/** Whether `holds` comes true within `seconds` while the event loop runs. */
template <class Condition>
bool whileRunning(Condition holds, double seconds = 30) {
    return test::eventually(
        [&] {
            QCoreApplication::processEvents();
            return holds();
        },
        seconds);
}

TEST(ApplicationShell, StartsTheModelAndRegistersTheHotKey) {
    test::ModelRig rig;
    QtExecutor executor;
    std::function<void()> hotkey;
    ApplicationShell::Options options;
    options.registerHotkey = [&](std::function<void()> action) {
        hotkey = std::move(action);
        return std::make_shared<int>(0);
    };
    ApplicationShell shell(executor, rig.executor, rig.services(), options);
    EXPECT_GT(rig.recorder->runningCalls, 0) << "the first poll ran";
    ASSERT_TRUE(hotkey);

    shell.model().setHotkeyEnabled(false);
    hotkey();
    EXPECT_FALSE(shell.model().recordPressedAt());
    EXPECT_FALSE(shell.model().errorMessage());
    shell.model().setHotkeyEnabled(true);
    hotkey();
    EXPECT_TRUE(shell.model().recordPressedAt() || shell.model().errorMessage());
}

TEST(ApplicationShell, MessagesBringTheMainWindowBackAndHandLinksToTheModel) {
    test::ModelRig rig;
    QtExecutor executor;
    ApplicationShell shell(executor, rig.executor, rig.services());
    QWidget* main = shell.windows().open("main");
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(shell.windows().open("main"), main) << "one main window";
    main->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(shell.windows().window("main"), nullptr);

    shell.handleMessage(std::string(SingleInstance::showMainWindow));
    ASSERT_NE(shell.windows().window("main"), nullptr);
    EXPECT_TRUE(shell.windows().window("main")->isVisible());
    EXPECT_FALSE(shell.model().errorMessage());

    shell.handleMessage("tolvane://record");
    ASSERT_TRUE(shell.model().errorMessage()) << "links are refused until the user allows them";
    EXPECT_NE(shell.model().errorMessage()->find("A link asked Tolvane to record"), std::string::npos);
}

TEST(ApplicationShell, QuitsOnlyAsTheUserAnswersWhileATakeRuns) {
    test::ModelRig rig;
    rig.recorder->setRunning(test::runningTake("usb", "DDJ-400"));
    QtExecutor executor;
    std::vector<std::size_t> answers{QuitConfirmation::cancel, QuitConfirmation::keepRecording};
    ApplicationShell::Options options;
    int posted = 0;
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
    EXPECT_FALSE(shell.confirmQuit());
    QCoreApplication::processEvents();
    EXPECT_EQ(posted, 1);
    EXPECT_TRUE(shell.confirmQuit());
}

TEST(RunningApplication, RecordsAndListsATakeOnTheSimulatedMachine) {
    test::useScenario(test::quietControllerScenario());
    QtExecutor executor;
    ApplicationShell shell(
        executor, SystemClock::shared(),
        RunningServices::make(executor, SystemClock::shared(), std::make_shared<test::FakePrompts>()));
    AppModel& model = shell.model();
    model.setDidSetup(true);
    auto* window = dynamic_cast<RecordWindow*>(shell.windows().open("main"));
    ASSERT_NE(window, nullptr);
    shell.launchCheck();
    ASSERT_TRUE(whileRunning([&] { return model.selected().has_value() && !model.detecting(); }));

    window->recordButton()->click();
    ASSERT_TRUE(whileRunning([&] { return model.recorder().has_value(); }))
        << model.errorMessage().value_or("");
    const auto path = model.recorder()->path;
    ASSERT_TRUE(whileRunning([&] { return window->recordButton()->text() == "Stop"; }));
    std::int64_t frames = 0;
    ASSERT_TRUE(whileRunning([&] {
        if (const auto& take = model.recorder(); take && take->stats)
            frames = take->stats->frames;
        return frames > 48000;
    })) << "the take grows";

    window->recordButton()->click();
    ASSERT_TRUE(whileRunning([&] { return !model.recorder(); }));
    ASSERT_TRUE(whileRunning([&] {
        const auto& takes = model.takes();
        return std::any_of(takes.begin(), takes.end(), [&](const Take& take) { return take.url == path; });
    })) << "the take is listed";
    EXPECT_TRUE(whileRunning([&] { return window->recordButton()->text() == "Record"; }));
}

} // namespace
} // namespace tolvane
