#pragma once

#include <QRect>
#include <QSize>

#include <optional>

class QWidget;

namespace tolvane {

/**
    Gives a top-level window a content size and a place by WindowPlacement: from `frameBefore`
    (its frame, title bar included, as it was before its content changed), or centred on its
    screen when it has no place yet. The frame margins are read from the window as the desktop
    decorates it now, so a caller that changes what sets the window's minimum size reads
    `frameBefore` first: a larger minimum stretches the window from its left edge at once.

    A window not yet shown is placed by its frame's corner, which the window manager honours
    before it has decorated the window (its margins are not known yet). On Wayland, where a
    client cannot place its windows, only the size is given. GUI thread only.
*/
namespace WindowPlacer {

void place(QWidget& window, QSize content, const std::optional<QRect>& frameBefore);

} // namespace WindowPlacer
} // namespace tolvane
