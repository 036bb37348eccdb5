// The shell put together, in-process with fakes for its windows and messages.

#include "ui/shell/ApplicationShell.h"
#include "fixtures/model/ModelRig.h"
#include "fixtures/model/SourceRecords.h"
#include "ui/platform/QtExecutor.h"
#include "ui/platform/SingleInstance.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

namespace tolvane {
namespace {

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

} // namespace
} // namespace tolvane
