#pragma once

#include <QPalette>

class QApplication;
class QWidget;

namespace tolvane {

/**
    The application's look: Qt's Fusion style, which draws the same on every desktop, with a dark
    palette made of the app's own colours and the system face at 13 pixels as the default font.
    Scroll bars are the faceplate's (ScrollBarDrawing), shown only while there is something to
    scroll. A default push button is drawn inverted, its text colour as its face, so it never looks
    like the focused one: on a control that shows its focus by a ring of its own (FocusStop), the
    style draws no focus at all. Call apply() once, after the QApplication and before the first
    window, on the GUI thread.
*/
namespace AppStyle {

void apply(QApplication& application);
QPalette darkPalette();

/** Marks `control` as showing its focus by a ring of its own: the style then draws none on it. */
void setOwnFocusSign(QWidget& control);
bool hasOwnFocusSign(const QWidget* control);

} // namespace AppStyle
} // namespace tolvane
