#pragma once

#include <QPalette>

class QApplication;

namespace tolvane {

/**
    The application's look: Qt's Fusion style, which draws the same on every desktop, with a dark
    palette made of the app's own colours and the system face at 13 pixels as the default font.
    Call apply() once, after the QApplication and before the first window, on the GUI thread.
*/
namespace AppStyle {

void apply(QApplication& application);
QPalette darkPalette();

} // namespace AppStyle
} // namespace tolvane
