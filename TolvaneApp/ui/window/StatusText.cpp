#include "ui/window/StatusText.h"

#include "model/AppModel.h"
#include "ui/style/Palette.h"

namespace tolvane {
namespace {

const QColor& severityColour(PreflightFinding::Severity severity) {
    switch (severity) {
    case PreflightFinding::Severity::warning:
        return Palette::amber();
    case PreflightFinding::Severity::blocker:
        return Palette::red();
    case PreflightFinding::Severity::ok:
        break;
    }
    return Palette::grey();
}

} // namespace

StatusText StatusText::of(const AppModel& model) {
    if (!model.selected() && !model.detecting())
        return {QStringLiteral("Nothing connected yet. Press SETUP."), Palette::grey()};
    const auto line = model.statusLine();
    const QColor& colour = model.selected() ? severityColour(line.severity) : Palette::grey();
    return {QString::fromStdString(line.text), colour};
}

} // namespace tolvane
