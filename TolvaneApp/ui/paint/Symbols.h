#pragma once

#include <QColor>
#include <QRectF>

class QPainter;

namespace tolvane {

/**
    The symbols the views show, drawn by us in place of a platform symbol set, which Linux desktops
    do not share. Each is named after the symbol a view asks for: playFill is "play.fill".
*/
enum class Symbol {
    arrowRight,
    checkmark,
    chevronLeft,
    chevronUpChevronDown,
    ellipsis,
    exclamationmark,
    exclamationmarkCircle,
    folder,
    pauseFill,
    playFill,
    recordCircle,
    squareAndArrowUp,
    stopCircleFill,
    xmark,
};

namespace Symbols {

/**
    Draws `symbol` in `colour`, antialiased, filling the largest square centred in `box`: a symbol
    set beside text of size s takes a box s wide. Strokes are bold, about a tenth of the square.
*/
void paint(QPainter& painter, Symbol symbol, const QRectF& box, const QColor& colour);

} // namespace Symbols
} // namespace tolvane
