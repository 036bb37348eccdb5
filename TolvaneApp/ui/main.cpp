// The windowed application. Until its main window exists it opens a preview of the level meter
// and the waveform strip, listening to the simulated machine named by TOLVANE_SIM_AUDIO, or to a
// built-in one.

#include "platform/audio/AudioSystem.h"
#include "ui/platform/QtExecutor.h"
#include "ui/preview/PreviewMachine.h"
#include "ui/preview/PreviewWindow.h"
#include "ui/style/AppStyle.h"

#include <QApplication>

#include <cstdlib>
#include <memory>
#include <optional>

int main(int argc, char** argv) {
    using namespace tolvane;
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tolvane"));
    AppStyle::apply(application);
    QtExecutor executor;

    std::unique_ptr<SimAudioSystem> builtIn;
    std::optional<ScopedAudioSystem> scope;
    if (const char* scenario = std::getenv("TOLVANE_SIM_AUDIO"); !scenario || !*scenario) {
        builtIn = PreviewMachine::make();
        scope.emplace(*builtIn);
    }

    PreviewWindow window(executor);
    window.show();
    return QApplication::exec();
}
