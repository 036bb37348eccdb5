// The windowed application: the command line's headless modes, else one running application per
// user with its main window.

#include "model/ApplicationIcon.h"
#include "model/adapters/RunningAppInfo.h"
#include "model/adapters/RunningServices.h"
#include "platform/files/PngImage.h"
#include "platform/files/XdgFolders.h"
#include "recorder/RecorderStateStore.h"
#include "ui/controls/FocusHandoff.h"
#include "ui/platform/AfterFirstFrame.h"
#include "ui/platform/AlertDialog.h"
#include "ui/platform/DesktopHotkey.h"
#include "ui/platform/MotionPreference.h"
#include "ui/platform/MoveOffer.h"
#include "ui/platform/OffThread.h"
#include "ui/platform/QtExecutor.h"
#include "ui/platform/QtPrompts.h"
#include "ui/platform/SingleInstance.h"
#include "ui/platform/StartWarmUp.h"
#include "ui/shell/ApplicationShell.h"
#include "ui/shell/CommandLine.h"
#include "ui/shell/DisplayCheck.h"
#include "ui/snapshot/Snapshot.h"
#include "ui/style/AppStyle.h"
#include "ui/tray/TrayIcon.h"

#include <QApplication>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QTimer>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <optional>
#include <variant>

int main(int argc, char** argv) {
    using namespace tolvane;
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    const auto request = CommandLine::parse(arguments);
    const auto* run = std::get_if<CommandLine::Run>(&request);
    if (!run) {
        if (const auto* snapshot = std::get_if<CommandLine::Snapshot>(&request))
            return runSnapshot(argc, argv, snapshot->png);
        return CommandLine::runHeadless(request, RunningAppInfo().version(), std::cout, std::cerr);
    }
    if (!DisplayCheck::hasDisplay(std::getenv, arguments)) {
        std::error_code unknown;
        const auto program = std::filesystem::read_symlink("/proc/self/exe", unknown);
        std::cerr << DisplayCheck::noDisplayLine(
                         DisplayCheck::recorderCommand(program.parent_path(), std::getenv("PATH")))
                  << "\n";
        return 1;
    }

    // Before any thread runs, while the environment may still change.
    if (const auto display = DisplayCheck::displayForChildren(std::getenv, arguments))
        ::setenv("DISPLAY", display->c_str(), 1);

    const StartWarmUp warmUp;
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tolvane"));
    QApplication::setDesktopFileName(QStringLiteral("tolvane"));
    AppStyle::apply(application);
    const FocusHandoff handoff(SystemClock::shared());
    QtExecutor executor;

    ApplicationShell* shell = nullptr;
    auto claim =
        SingleInstance::claim(run->link.value_or(std::string(SingleInstance::showMainWindow)), executor,
                              [&shell](HandedLink message) {
                                  if (shell)
                                      shell->handleMessage(std::move(message));
                              },
                              {});
    if (!claim.message.empty())
        std::cerr << claim.message << "\n";
    if (!claim.instance)
        return claim.exitStatus;
    const auto instance = std::move(claim.instance);

    // The hot key's registration and the desktop's motion setting wait for a server's answer, so
    // both come after the first frame (see below); until then the hot key is not held and motion
    // is not reduced.
    struct PendingHotkey {
        std::function<void(InputMoment)> action;
        std::function<void(bool)> available;
        std::shared_ptr<void> held;
    };
    // The shell holds both and outlives what comes after the first frame, which fills them in.
    auto hotkey = std::make_shared<PendingHotkey>();
    PendingHotkey& pendingHotkey = *hotkey;
    auto motion = std::make_shared<FollowingMotionPreference>();
    FollowingMotionPreference& desktopMotion = *motion;
    ApplicationShell::Options options;
    options.motion = std::move(motion);
    options.registerHotkey = [hotkey = std::move(hotkey)](std::function<void(InputMoment)> action,
                                                          std::function<void(bool)> available) {
        hotkey->action = std::move(action);
        hotkey->available = std::move(available);
        return std::shared_ptr<void>(hotkey);
    };
    auto services = RunningServices::make(executor, SystemClock::shared(), std::make_shared<QtPrompts>());
    // The offer writes through the model's own store: a second store on the same file would lose
    // whichever of the two wrote first.
    options.offerMove = [preferences = services.preferences](bool takeRunning) {
        const char* image = std::getenv("APPIMAGE");
        return MoveOffer::run({.appImage = image != nullptr && *image == '/'
                                               ? std::optional<std::filesystem::path>(image)
                                               : std::nullopt,
                               .home = XdgFolders::home(),
                               .preferences = preferences.get(),
                               .ask = [](const Prompts::Alert& alert) { return AlertDialog::ask(alert); },
                               .recorderRunning = [] { return RecorderStateStore::running().has_value(); },
                               .quit = [] { QCoreApplication::quit(); },
                               .offThread = OffThread::await,
                               .self = ::getpid()},
                              takeRunning);
    };
    ApplicationShell shellObject(executor, SystemClock::shared(), std::move(services), std::move(options));
    shell = &shellObject;
    // What the first frame does not show comes after it: asking servers, searching the icon
    // theme's folders and announcing the tray icon take longer than drawing the window.
    std::optional<TrayIcon> tray;
    const AfterFirstFrame afterFirstFrame([&tray, &shellObject, &pendingHotkey, &desktopMotion] {
        // The hot key first: the portal's registry of applications hears only from a process
        // that has made no other portal call yet.
        if (pendingHotkey.action)
            pendingHotkey.held =
                DesktopHotkey::hold(DesktopHotkey::service(), pendingHotkey.action, pendingHotkey.available);
        desktopMotion.follow(MotionPreference::desktop());
        // Decoded by libpng here: Qt's image reader loads every image format plugin to find one for PNG.
        QIcon icon;
        if (const auto pixels = PngImage::decode(ApplicationIcon::png()))
            icon = QIcon(QPixmap::fromImage(QImage(pixels->rgba.data(), pixels->width, pixels->height,
                                                   pixels->width * 4, QImage::Format_RGBA8888)
                                                .copy()));
        QApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral("tolvane"), icon));
        tray.emplace(shellObject.bridge(), SystemClock::shared(),
                     MenuBarPanel::Actions{
                         [&shellObject](const std::string& id) { shellObject.windows().open(id); },
                         [&shellObject] { shellObject.requestQuit(); },
                         [&shellObject](std::function<void()> press) { shellObject.enter(std::move(press)); },
                         [&shellObject] { shellObject.perform(MenuCommands::Command::settings); },
                         [&shellObject] { shellObject.perform(MenuCommands::Command::record); },
                         [&shellObject](InputMoment at) { shellObject.hotkey(at); }});
    });
    shellObject.windows().open("main");
    if (run->link)
        shellObject.handleMessage(*run->link);
    QTimer::singleShot(0, &shellObject, [&shellObject] { shellObject.launchCheck(); });
    return QApplication::exec();
}
