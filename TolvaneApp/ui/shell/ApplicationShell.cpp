#include "ui/shell/ApplicationShell.h"

#include "ui/guide/GuideView.h"
#include "ui/inspector/Inspector.h"
#include "ui/platform/AlertDialog.h"
#include "ui/platform/InputClock.h"
#include "ui/platform/MotionPreference.h"
#include "ui/platform/QtExecutor.h"
#include "ui/platform/SingleInstance.h"
#include "ui/settings/SettingsPane.h"
#include "ui/shell/LaunchCheck.h"
#include "ui/shell/ShellMenus.h"
#include "ui/shell/SupportMenu.h"
#include "ui/window/MainWindow.h"
#include "ui/window/WindowPlacer.h"
#include "ui/window/WindowSize.h"

#include <QApplication>
#include <QLayout>
#include <QMenuBar>
#include <QPointer>
#include <QSessionManager>

namespace tolvane {

ApplicationShell::ApplicationShell(QtExecutor& executor, Clock& clock, Services services, Options options)
    : executor_(executor), clock_(clock), services_(services), options_(std::move(options)),
      model_(AppModel::make(std::move(services), executor, clock)), bridge_(*model_, clock_),
      support_(std::make_unique<SupportMenu>(*services_.prompts, *services_.desktop, *services_.app)) {
    model_->start();
    if (options_.registerHotkey)
        hotkey_ = options_.registerHotkey([this](InputMoment at) { hotkey(at); },
                                          [this](bool available) { setHotkeyAvailable(available); });
    // Over the window the question was asked from, which the desktop gives the keys back to.
    if (!options_.askQuit)
        options_.askQuit = [](const Prompts::Alert& alert) {
            return AlertDialog::ask(alert, QApplication::activeWindow()).button;
        };
    if (!options_.tell)
        options_.tell = [](const Prompts::Alert& alert) {
            AlertDialog::ask(alert, QApplication::activeWindow());
        };

    windows_.add("main", [this] {
        WindowHost host{&bridge_,
                        model_,
                        services_.desktop,
                        [this](const std::string& id) { windows_.open(id); },
                        &clock_,
                        options_.motion.get(),
                        &executor_,
                        services_.app->version(),
                        [this] { return hotkeyAvailable_; }};
        auto* window = new MainWindow(std::move(host));
        window->layout()->setMenuBar(
            ShellMenus::make(window, bridge_, [this](MenuCommands::Command command) { perform(command); }));
        return window;
    });

    windows_.add("guide", [this] {
        GuideView::Options guide;
        guide.dismiss = [this] { windows_.dismiss("guide"); };
        guide.reduceMotion = options_.motion && options_.motion->reduceMotion();
        auto* window = new GuideView(bridge_, executor_, clock_, std::move(guide));
        window->setWindowTitle(QStringLiteral("Setup"));
        WindowPlacer::keepFitted(*window, WindowSize::of(false, false));
        return window;
    });

    if (auto* application = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        application->setQuitOnLastWindowClosed(false);
        connect(application, &QGuiApplication::commitDataRequest, this,
                [this](QSessionManager& manager) { answerSession(manager); });
    }
}

ApplicationShell::~ApplicationShell() = default;

void ApplicationShell::setHotkeyAvailable(bool available) {
    hotkeyAvailable_ = available;
    const auto* main = dynamic_cast<MainWindow*>(windows_.window("main"));
    if (main && main->inspector())
        main->inspector()->settingsFace()->setHotkeyAvailable(available);
}

void ApplicationShell::hotkey(InputMoment at) {
    enter([this, at] { hotkeyPressed(at); });
}

void ApplicationShell::hotkeyPressed(InputMoment at) {
    if (model_->hotkeyEnabled())
        bridge_.takeToggle().press(at);
}

void ApplicationShell::enter(std::function<void()> request) {
    if (*dropping_ > 0)
        return;
    executor_.post([dropping = std::weak_ptr<int>(dropping_), request = std::move(request)] {
        const auto count = dropping.lock();
        if (count && *count == 0)
            request();
    });
}

void ApplicationShell::dropWaitingRequests() {
    // The hold that just ended has posted what waited, in order: what comes in before the executor
    // gets past this point waited through the answer, and the application is ending.
    ++*dropping_;
    executor_.post([dropping = dropping_] { --*dropping; });
}

void ApplicationShell::dropEveryRequest() {
    // The event loop may still run what is queued before it ends: none of it acts any more.
    ++*dropping_;
}

void ApplicationShell::launchCheck() {
    bool ending = false;
    {
        // The offer is made because no take records: nothing may start one under it.
        QtExecutor::Hold hold(executor_);
        LaunchCheck::run(model_.get(), [this, &ending](bool takeRunning) {
            ending = options_.offerMove && options_.offerMove(takeRunning);
        });
    }
    if (ending)
        dropEveryRequest();
}

bool ApplicationShell::confirmQuit() {
    if (askingToQuit_)
        return false;
    askingToQuit_ = true;
    // The question takes the keys; when the application stays, the control that had them has them again.
    const QPointer<QWidget> focused = QApplication::focusWidget();
    bool quit;
    {
        QtExecutor::Hold hold(executor_);
        quit = QuitConfirmation::confirm(model_.get(), *services_.recorder, options_.askQuit, options_.tell);
    }
    askingToQuit_ = false;
    if (quit)
        dropWaitingRequests();
    else if (focused && focused->isVisible()) {
        focused->window()->activateWindow();
        focused->setFocus(Qt::OtherFocusReason);
    }
    return quit;
}

void ApplicationShell::requestQuit() {
    if (!confirmQuit())
        return;
    dropEveryRequest();
    QCoreApplication::quit();
}

void ApplicationShell::answerSession(QSessionManager& manager) {
    // Without a chance to ask, the session ends regardless; the take goes on in the recorder tool.
    if (!manager.allowsInteraction())
        return;
    const bool quit = confirmQuit();
    manager.release();
    if (!quit)
        manager.cancel();
}

void ApplicationShell::handleMessage(HandedLink message) {
    // Dropped on its way, it tells its start that the application ends without it.
    enter([this, message = std::make_shared<HandedLink>(std::move(message))] {
        // A start that gave up waiting was told its request is lost: it stays so.
        if (!message->take())
            return;
        auto* main = static_cast<MainWindow*>(windows_.open("main"));
        if (message->link() == SingleInstance::showMainWindow) {
            message->report(std::nullopt);
            return;
        }
        // A record that waits for listening answers once the detection ends; the model drops an
        // answer it ends without, and the start then hears that nothing was said.
        main->takeLink(message->link(),
                       [message](std::optional<std::string> refusal) { message->report(refusal); });
    });
}

void ApplicationShell::handleMessage(const std::string& message) {
    handleMessage(HandedLink(message));
}

void ApplicationShell::perform(MenuCommands::Command command) {
    using Command = MenuCommands::Command;
    switch (command) {
    case Command::record:
        bridge_.takeToggle().press(InputClock::current());
        break;
    case Command::showTakes:
        model_->setShowsTakes(true);
        windows_.open("main");
        break;
    case Command::settings:
        // The settings live in the advanced layout's inspector, which the takes page covers.
        model_->setShowsTakes(false);
        model_->setIsAdvanced(true);
        model_->setShowsSettings(true);
        windows_.open("main");
        break;
    case Command::quit:
        requestQuit();
        break;
    case Command::setup:
        windows_.open("guide");
        break;
    case Command::support:
        support_->openSupportPage();
        break;
    case Command::checkForUpdates:
        model_->checkForUpdates();
        break;
    case Command::reportProblem:
        support_->showSupportPrompt();
        break;
    case Command::showLogs:
        support_->showLogs();
        break;
    case Command::divider:
        break;
    }
}

} // namespace tolvane
