/*
 * Derives the status line's text and colour from the model and breaks a text into a bounded number
 * of display lines. of() picks between a fixed prompt and the model's status line. lines() lays
 * the text out with QTextLayout and puts all the remaining text into the last allowed line, elided
 * to the width.
 */
#include "ui/window/StatusText.h"

#include "model/AppModel.h"
#include "ui/style/Palette.h"

#include <QFontMetrics>
#include <QTextLayout>

namespace tolvane {
namespace {

// Maps a finding's severity to its palette colour. ok, and any value the switch does not name,
// falls through to grey.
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
    // While detection runs with nothing selected, the text still comes from the model but stays
    // grey whatever its severity.
    const QColor& colour = model.selected() ? severityColour(line.severity) : Palette::grey();
    return {QString::fromStdString(line.text), colour};
}

QStringList StatusText::lines(const QString& text, const QFont& font, int width, int most) {
    if (text.isEmpty())
        return {};
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    QStringList lines;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        // With most 2, the first line keeps its wrapped length and the second takes the rest of
        // the text. A most of 1 or less makes even the first line the elided remainder.
        if (lines.size() >= most - 1) {
            // The last line takes all the rest and says so when the rest is cut.
            lines << QFontMetrics(font).elidedText(text.mid(line.textStart()).trimmed(), Qt::ElideRight,
                                                   width);
            break;
        }
        lines << text.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    return lines;
}

} // namespace tolvane
