/*
 * Converts Qt's double-click interval from milliseconds to seconds at each call.
 */
#include "ui/platform/DoubleClickInterval.h"

#include <QGuiApplication>
#include <QStyleHints>

namespace tolvane {

double DoubleClickInterval::ofDesktop() {
    return QGuiApplication::styleHints()->mouseDoubleClickInterval() / 1000.0;
}

} // namespace tolvane
