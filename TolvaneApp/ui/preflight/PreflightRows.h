#pragma once

#include "recorder/PreflightFinding.h"
#include "ui/paint/Symbols.h"

#include <QColor>
#include <QString>

#include <optional>
#include <vector>

namespace tolvane {

/** One line of the preflight list: a symbol in its colour, a title and the advice under it. */
struct PreflightRow {
    Symbol symbol = Symbol::checkmark;
    QColor colour;
    QString title;
    QString advice; ///< empty: no second line

    bool operator==(const PreflightRow&) const = default;
};

/**
    What the preflight list shows for the findings, in their order: with none, only the dimmed
    "Listening for your mix…"; with no warning or blocker, one ready row, "Ready. " and the titles
    of every finding but the first (the source's); otherwise one row per warning (amber "!") and
    blocker (red cross), and the findings that are ok are not listed. A plain value; of() is a pure
    function.
*/
struct PreflightRows {
    std::optional<QString> listening;
    std::vector<PreflightRow> rows;

    static PreflightRows of(const std::vector<PreflightFinding>& findings);

    bool operator==(const PreflightRows&) const = default;
};

} // namespace tolvane
