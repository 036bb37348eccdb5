#pragma once

#include <QColor>

class QWidget;

namespace tolvane {

/** Sets the colour a widget's text is drawn in (its palette's window text). GUI thread only. */
void setTextColour(QWidget& widget, const QColor& colour);

} // namespace tolvane
