#pragma once

#include <QColor>
#include <QString>

namespace tolvane {

class AppModel;

/**
    The line under the source menu in the controls row: while nothing is chosen and nothing is
    being listened for, a pointer to SETUP in grey; otherwise the model's status line, coloured by
    its severity (ok grey, warning amber, blocker red). Pure; the model's thread.
*/
struct StatusText {
    QString text;
    QColor colour;

    static StatusText of(const AppModel& model);

    bool operator==(const StatusText&) const = default;
};

} // namespace tolvane
