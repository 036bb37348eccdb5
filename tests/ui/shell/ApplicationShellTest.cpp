// The shell put together, in-process with fakes for its windows and messages.

#include "ui/shell/ApplicationShell.h"
#include "fixtures/model/ModelRig.h"
#include "fixtures/model/SourceRecords.h"
#include "ui/inspector/Inspector.h"
#include "ui/platform/DesktopHotkey.h"
#include "ui/platform/QtExecutor.h"
#include "ui/platform/SimulatedHotkeys.h"
#include "ui/platform/SingleInstance.h"
#include "ui/settings/SettingsPane.h"
#include "ui/settings/SettingsRowView.h"
#include "ui/window/MainWindow.h"

#include <QCoreApplication>
#include <QLabel>

#include <gtest/gtest.h>

namespace tolvane {
namespace {

TEST(ApplicationShell, StartsTheModelAndRegistersTheHotKey) {
    test::ModelRig rig;
    QtExecutor executor;
    std::function<void()> hotkey;
    ApplicationShell::Options options;
    options.registerHotkey = [&](std::function<void()> action, std::function<void(bool)> available) {
        hotkey = std::move(action);
        available(true);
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

TEST(ApplicationShell, TheSettingsSayWhetherTheDesktopLetsTheHotKeyBeRegistered) {
    test::ModelRig rig;
    QtExecutor executor;
    SimulatedHotkeys* desktop = nullptr;
    bool refusing = true;
    ApplicationShell::Options options;
    options.registerHotkey = [&](std::function<void()> action, std::function<void(bool)> available) {
        auto service = std::make_unique<SimulatedHotkeys>();
        service->refusing = refusing;
        desktop = service.get();
        return DesktopHotkey::hold(std::move(service), std::move(action), std::move(available));
    };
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
    desktop->decide(false);
    EXPECT_FALSE(shell.hotkeyAvailable());
    EXPECT_NE(helpShown(shell), works);
    desktop->decide(true);
    EXPECT_EQ(helpShown(shell), works);
}

} // namespace
} // namespace tolvane
