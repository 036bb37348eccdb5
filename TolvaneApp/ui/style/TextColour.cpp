/*
 * Edits a copy of the widget's palette, so only its WindowText role changes.
 */
#include "ui/style/TextColour.h"

#include <QPalette>
#include <QWidget>

namespace tolvane {

void setTextColour(QWidget& widget, const QColor& colour) {
    QPalette palette = widget.palette();
    palette.setColor(QPalette::WindowText, colour);
    widget.setPalette(palette);
}

} // namespace tolvane
