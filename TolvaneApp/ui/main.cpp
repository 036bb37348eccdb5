// The windowed application: the command line's headless modes, else one running application per
// user with its main window.

#include "model/adapters/RunningServices.h"
#include "ui/platform/QtExecutor.h"
#include "ui/platform/QtPrompts.h"
#include "ui/platform/SingleInstance.h"
#include "ui/shell/ApplicationShell.h"
#include "ui/shell/CommandLine.h"
#include "ui/style/AppStyle.h"

#include <QApplication>
#include <QTimer>

#include <iostream>
#include <variant>

int main(int argc, char** argv) {
    using namespace tolvane;
    const auto request = CommandLine::parse(std::vector<std::string>(argv + 1, argv + argc));
    const auto* run = std::get_if<CommandLine::Run>(&request);
    if (!run) {
        if (std::holds_alternative<CommandLine::Snapshot>(request))
            std::cerr << "Tolvane: this build cannot render snapshots yet\n";
        return CommandLine::runHeadless(request, std::cout);
    }

    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tolvane"));
    QApplication::setDesktopFileName(QStringLiteral("tolvane"));
    AppStyle::apply(application);
    QtExecutor executor;

    ApplicationShell* shell = nullptr;
    const auto instance =
        SingleInstance::claim(run->link.value_or(std::string(SingleInstance::showMainWindow)), executor,
                              [&shell](const std::string& message) {
                                  if (shell)
                                      shell->handleMessage(message);
                              });
    if (!instance)
        return 0;

    ApplicationShell shellObject(
        executor, SystemClock::shared(),
        RunningServices::make(executor, SystemClock::shared(), std::make_shared<QtPrompts>()));
    shell = &shellObject;
    shellObject.windows().open("main");
    if (run->link)
        shellObject.handleMessage(*run->link);
    QTimer::singleShot(0, &shellObject, [&shellObject] { shellObject.launchCheck(); });
    return QApplication::exec();
}
