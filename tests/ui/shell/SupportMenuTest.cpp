// The Help menu's support items, with a stand-in xdg-email on PATH that keeps its arguments and
// ends as the test says.

#include "ui/shell/SupportMenu.h"
#include "fixtures/Eventually.h"
#include "fixtures/PrivateBus.h"
#include "fixtures/ScopedVariable.h"
#include "fixtures/TestEnvironment.h"
#include "fixtures/model/FakeAppInfo.h"
#include "fixtures/model/FakeDesktopServices.h"
#include "fixtures/model/FakePrompts.h"
#include "fixtures/model/ModelRig.h"
#include "model/adapters/SystemDesktopServices.h"
#include "model/adapters/ThreadPoolRunner.h"
#include "online/SupportPrompt.h"
#include "recorder/TolvanePaths.h"
#include "support/FileIO.h"
#include "ui/fixtures/Offscreen.h"
#include "ui/platform/AlertDialog.h"
#include "ui/platform/QtExecutor.h"
#include "ui/shell/ApplicationShell.h"

#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>

#include <gtest/gtest.h>

namespace tolvane {
namespace {

constexpr std::size_t writeEmail = 0;
constexpr std::size_t copyAddress = 1;

// Each rig gets fresh bin and support folders, and PATH is set to the bin folder alone, so an
// xdg-email is found only after installMail has put one there. Members are built in declaration
// order, which is why menu comes after the prompts, desktop and app it is made from.
struct SupportRig {
    std::filesystem::path bin = test::freshFolder("bin");
    std::filesystem::path arguments = bin / "arguments";
    std::filesystem::path logs = test::freshFolder("support");
    test::FakePrompts prompts;
    test::FakeDesktopServices desktop;
    test::FakeAppInfo app;
    SupportMenu menu{prompts, desktop, app};
    test::ScopedVariable path{"PATH", bin.string()};

    // Both logs are read from the rig's own support folder, and trace.log is never written unless
    // a test writes it. The clipboard is emptied so a clipboard check cannot pass on text an
    // earlier test left.
    SupportRig() {
        menu.logs = {logs / "trace.log", logs / "recorder.log"};
        menu.supportFolder = logs;
        QGuiApplication::clipboard()->clear();
    }

    /** Puts an xdg-email on PATH that keeps its arguments, each ended by a zero byte, and exits with
     * `status`. */
    void installMail(int status) const {
        // printf '%s\0' writes each argument followed by a zero byte, so a body holding newlines
        // stays one word. For example, arguments "a b" and "c\n" are stored as "a b\0c\n\0".
        test::executableFile(bin / "xdg-email", "#!/bin/sh\nprintf '%s\\0' \"$@\" > '" + arguments.string() +
                                                    "'\nexit " + std::to_string(status) + "\n");
    }

    // reportProblem only starts the mail, and it runs in the background. The loop pumps Qt events
    // until mailing() turns false, giving up after 20. One more processEvents then handles what
    // was posted as the mailing ended, before the test looks at alerts or arguments.
    void report() {
        menu.reportProblem();
        ASSERT_TRUE(test::eventually(
            [&] {
                QCoreApplication::processEvents();
                return !menu.mailing();
            },
            20));
        QCoreApplication::processEvents();
    }

    // Splits the stored bytes at each zero byte; the script ends every argument with one, so the
    // loop ends after the last word. A missing file reads as empty and gives no words. For
    // example, "--utf8\0--subject\0" becomes {"--utf8", "--subject"}.
    std::vector<std::string> mailArguments() const {
        std::vector<std::string> words;
        const std::string all = FileIO::readAll(arguments).value_or("");
        for (std::size_t start = 0; start < all.size();) {
            const auto end = all.find('\0', start);
            words.push_back(all.substr(start, end - start));
            start = end + 1;
        }
        return words;
    }
};

TEST(SupportMenu, HandsTheReportToTheMailProgramAndAsksNothingMore) {
    SupportRig rig;
    rig.installMail(0);
    FileIO::writeAtomically(rig.logs / "recorder.log", "recording usb-ddj\nstopped after 1 s\n");
    rig.report();

    const auto words = rig.mailArguments();
    ASSERT_EQ(words.size(), 6u);
    EXPECT_EQ(words[0], "--utf8");
    EXPECT_EQ(words[1], "--subject");
    EXPECT_EQ(words[2], "Tolvane 1.0: problem report");
    EXPECT_EQ(words[3], "--body");
    EXPECT_NE(words[4].find("Tolvane 1.0 (1)\nLinux "), std::string::npos) << words[4];
    EXPECT_NE(words[4].find("--- last 200 lines of trace.log ---\n(none)\n"), std::string::npos);
    EXPECT_NE(words[4].find("--- last 200 lines of recorder.log ---\nrecording usb-ddj\nstopped after 1 s\n"),
              std::string::npos);
    EXPECT_EQ(words[5], SupportPrompt::clipboard());
    EXPECT_TRUE(rig.prompts.alerts.empty());
}

// An xdg-email that exits with status 3 and no xdg-email at all must both end in the same single
// "No mail app is set up" alert. Answering its second button copies the address. Each pass builds
// a new rig, so folders, PATH and clipboard start over.
TEST(SupportMenu, AFailedOrMissingMailProgramLeadsToTheAddress) {
    for (const bool installed : {true, false}) {
        SupportRig rig;
        if (installed)
            rig.installMail(3);
        rig.report();
        ASSERT_EQ(rig.prompts.alerts.size(), 1u) << installed;
        EXPECT_EQ(rig.prompts.alerts[0].message, "No mail app is set up");
        EXPECT_EQ(rig.prompts.alerts[0].buttons, (std::vector<std::string>{"OK", "Copy Address"}));
        rig.prompts.answerAlert({copyAddress, ""});
        EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), SupportPrompt::clipboard());
    }
}

// Copy Address in the prompt only copies and starts no mail, so mailing() stays false. Write Email
// starts the mail at once, which is why mailing() is already true right after answering. The mail
// then finishes in the background and leaves all six arguments.
TEST(SupportMenu, ThePromptWritesTheMailOrCopiesTheAddress) {
    SupportRig rig;
    rig.installMail(0);
    rig.menu.showSupportPrompt();
    ASSERT_EQ(rig.prompts.alerts.size(), 1u);
    EXPECT_EQ(rig.prompts.alerts[0].message, "Report a Problem");
    EXPECT_EQ(rig.prompts.alerts[0].buttons,
              (std::vector<std::string>{"Write Email", "Copy Address", "Cancel"}));
    rig.prompts.answerAlert({copyAddress, ""});
    EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), SupportPrompt::clipboard());
    EXPECT_FALSE(rig.menu.mailing());

    rig.menu.showSupportPrompt();
    rig.prompts.answerAlert({writeEmail, ""});
    EXPECT_TRUE(rig.menu.mailing());
    ASSERT_TRUE(test::eventually(
        [&] {
            QCoreApplication::processEvents();
            return !rig.menu.mailing();
        },
        20));
    EXPECT_EQ(rig.mailArguments().size(), 6u);
}

// Each log is 200 lines of 1000 bytes, about 200 kB, and the two together must be cut below
// maxArgumentBytes, with the cut marked "(cut)". The end of each log is kept: the last line's
// letter is 'a' + 199 % 26, which is 'a' + 17, or 'r'.
TEST(SupportMenu, LongLogsAreCutSoTheMailFitsInOneArgument) {
    SupportRig rig;
    rig.installMail(0);
    std::string lines;
    for (int line = 0; line < 200; ++line)
        lines += std::string(1000, 'a' + line % 26) + "\n";
    FileIO::writeAtomically(rig.logs / "trace.log", lines);
    FileIO::writeAtomically(rig.logs / "recorder.log", lines);
    rig.report();

    const auto words = rig.mailArguments();
    ASSERT_EQ(words.size(), 6u);
    EXPECT_LT(words[4].size(), SupportMenu::maxArgumentBytes);
    EXPECT_NE(words[4].find("(cut)\n"), std::string::npos);
    EXPECT_NE(words[4].find(std::string(1000, 'a' + 199 % 26) + "\n"), std::string::npos)
        << "the newest lines stay";
    EXPECT_TRUE(rig.prompts.alerts.empty());
}

// With the support folder removed and no log present, showLogs creates the folder again and opens
// it. Once recorder.log exists, only that file is revealed, because trace.log is still absent.
TEST(SupportMenu, ShowLogsSelectsTheLogsThatExistOrOpensTheirFolder) {
    SupportRig rig;
    std::filesystem::remove(rig.logs);
    rig.menu.showLogs();
    EXPECT_TRUE(std::filesystem::is_directory(rig.logs));
    EXPECT_EQ(rig.desktop.openedFolders, std::vector<std::filesystem::path>{rig.logs});

    FileIO::writeAtomically(rig.logs / "recorder.log", "x\n");
    rig.menu.showLogs();
    ASSERT_EQ(rig.desktop.revealed.size(), 1u);
    EXPECT_EQ(rig.desktop.revealed[0], std::vector<std::filesystem::path>{rig.logs / "recorder.log"});
}

// A failing desktop makes showLogs report through the model; drain runs the queued work before
// each check. With no log present the message names the folder. With both logs present it names
// them joined by "and".
TEST(SupportMenu, ShowLogsThatNoFileManagerShowsGetsTheModelsMessage) {
    test::ModelRig rig;
    const auto model = rig.make();
    rig.desktop->failure = "nothing answered";
    SupportMenu menu{*rig.prompts, *rig.desktop, *rig.app};
    menu.logs = {TolvanePaths::support() / "trace.log", TolvanePaths::support() / "recorder.log"};
    menu.showLogs();
    rig.executor.drain();
    EXPECT_EQ(model->errorMessage(),
              "No file manager is installed to open ~/.local/share/Tolvane. Install one, "
              "such as Files or Dolphin.");

    // Clears the first message so the second check cannot match stale text.
    model->showError(std::nullopt);
    FileIO::writeAtomically(menu.logs[0], "x\n");
    FileIO::writeAtomically(menu.logs[1], "x\n");
    menu.showLogs();
    rig.executor.drain();
    EXPECT_EQ(model->errorMessage(),
              "No file manager is installed to show trace.log and recorder.log. Install "
              "one, such as Files or Dolphin, or open ~/.local/share/Tolvane yourself.");
}

// The whole shell runs with the system desktop services on a private session bus and an empty
// PATH, so nothing answers as a file manager. The error is expected only after background work,
// and then as a visible AlertDialog, whose picture is saved.
TEST(SupportMenu, ShowLogsOnADesktopWithoutAFileManagerSaysSoInTheWindow) {
    PRIVATE_BUS_OR_SKIP(bus, test::PrivateBus::Kind::session);
    const test::ScopedVariable path("PATH", test::freshFolder("bin").string());
    std::filesystem::create_directories(TolvanePaths::support());
    FileIO::writeAtomically(TolvanePaths::support() / "recorder.log", "recording usb-ddj\n");
    test::ModelRig rig;
    auto services = rig.services();
    services.desktop = std::make_shared<SystemDesktopServices>(std::make_shared<ThreadPoolRunner>());
    QtExecutor executor;
    ApplicationShell shell(executor, rig.executor, services);
    QWidget* main = shell.windows().open("main");
    ASSERT_NE(main, nullptr);

    shell.support().showLogs();
    // Right after the call the error must still be unset, since asking happens off this thread.
    EXPECT_FALSE(shell.model().errorMessage()) << "the bus and xdg-open are asked in the background";
    ASSERT_TRUE(test::eventually(
        [&] {
            QCoreApplication::processEvents();
            return shell.model().errorMessage().has_value();
        },
        30));
    EXPECT_EQ(*shell.model().errorMessage(),
              "No file manager is installed to show recorder.log. Install one, "
              "such as Files or Dolphin, or open ~/.local/share/Tolvane yourself.");
    AlertDialog* alert = nullptr;
    ASSERT_TRUE(test::eventually([&] {
        QCoreApplication::processEvents();
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* dialog = dynamic_cast<AlertDialog*>(widget); dialog && dialog->isVisible())
                alert = dialog;
        return alert != nullptr;
    }));
    test::saveArtifact(test::renderWidget(*alert, alert->size()), "show-logs-without-a-file-manager");
}

// Exactly one URL, the support page, is handed to the desktop services.
TEST(SupportMenu, TolvaneSupportOpensTheSupportPage) {
    SupportRig rig;
    rig.menu.openSupportPage();
    EXPECT_EQ(rig.desktop.openedURLs, std::vector<std::string>{SupportReport::page()});
}

} // namespace
} // namespace tolvane
