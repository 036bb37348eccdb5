#pragma once

#include "ui/paint/Symbols.h"

#include <QImage>
#include <QRectF>

class QPainter;

namespace tolvane {

/**
    The tray icon's picture of a symbol. A tray's panel may be light or dark, and a desktop does
    not reliably say which, so the symbol sits on a dark disc of its own: the disc outlines it on a
    light panel, the symbol's light strokes (red while recording) outline it on a dark one. GUI
    thread (painting).
*/
namespace TrayIconArt {

/** The sizes a tray asks for: 16 to 24 in panels, 32 and 48 on screens that scale. */
inline constexpr int sizes[] = {16, 22, 24, 32, 48};

/** Draws `symbol` on its disc, filling the largest circle centred in `box`. */
void paint(QPainter& painter, Symbol symbol, const QRectF& box);

/** The icon at `size` × `size` pixels over transparency, as the tray receives it. */
QImage image(Symbol symbol, int size);

} // namespace TrayIconArt
} // namespace tolvane
