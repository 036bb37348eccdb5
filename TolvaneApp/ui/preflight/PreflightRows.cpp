/*
 * Turns preflight findings into the rows the list shows, in the findings' order. It yields the
 * listening line when there are no findings, problem rows when any finding is not ok, and
 * otherwise one ready row.
 */
#include "ui/preflight/PreflightRows.h"

#include "ui/style/Palette.h"

#include <QStringList>

namespace tolvane {
namespace {

// Blockers get a red cross; any other severity that reaches here gets the amber exclamation mark.
// The advice becomes the row's second line.
PreflightRow problemRow(const PreflightFinding& finding) {
    const bool blocker = finding.severity == PreflightFinding::Severity::blocker;
    return {blocker ? Symbol::xmark : Symbol::exclamationmark, blocker ? Palette::red() : Palette::amber(),
            QString::fromStdString(finding.title), QString::fromStdString(finding.advice)};
}

} // namespace

PreflightRows PreflightRows::of(const std::vector<PreflightFinding>& findings) {
    PreflightRows shown;
    if (findings.empty()) {
        shown.listening = QStringLiteral("Listening for your mix\u2026");
        return shown;
    }
    for (const PreflightFinding& finding : findings)
        if (finding.severity != PreflightFinding::Severity::ok)
            shown.rows.push_back(problemRow(finding));
    if (!shown.rows.empty())
        return shown;
    // Preflight puts the source's finding first; the name on the deck already says it.
    QStringList passed;
    // findings is non-empty here, so begin() + 1 is at most end(). With a single finding, the row
    // reads "Ready. " with nothing after it.
    for (auto finding = findings.begin() + 1; finding != findings.end(); ++finding)
        passed.append(QString::fromStdString(finding->title));
    shown.rows.push_back(
        {Symbol::checkmark, Palette::lime(), QStringLiteral("Ready. ") + passed.join(", "), {}});
    return shown;
}

} // namespace tolvane
