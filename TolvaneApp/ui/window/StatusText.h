#pragma once

#include <QColor>
#include <QString>
#include <QStringList>

class QFont;

namespace tolvane {

class AppModel;

/**
    The line under the source menu in the controls row: while nothing is chosen and nothing is
    being listened for, a pointer to SETUP in grey; otherwise the model's status line, coloured by
    its severity (ok grey, warning amber, blocker red). It shows on at most two lines; a longer
    advice belongs in the inspector's list. Pure; the model's thread, the GUI thread for lines().
*/
struct StatusText {
    static constexpr int maxLines = 2;

    QString text;
    QColor colour;

    static StatusText of(const AppModel& model);

    /**
        `text` wrapped at word boundaries (within a word only when it is wider than a line) into
        lines `width` pixels wide in `font`: at most `most` of them, the last ending in "…" when the
        rest does not fit on it. An empty text has no lines.
    */
    static QStringList lines(const QString& text, const QFont& font, int width, int most = maxLines);

    bool operator==(const StatusText&) const = default;
};

} // namespace tolvane
