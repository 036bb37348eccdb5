#pragma once

#include "ui/window/WindowSize.h"

#include <QRect>
#include <QSize>

#include <functional>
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

/**
    The largest content whose frame the free area of the window's screen holds (the screen less
    its panels, less the window's decoration as far as it is known); the screen of `frameBefore`
    when given. Empty when the screen is not known.
*/
QSize room(const QWidget& window, const std::optional<QRect>& frameBefore);

/**
    `size` within room(), less `reservedHeight` that the window keeps above the layout (its menu
    bar); `size` itself when the screen is not known.
*/
WindowSize fitted(const QWidget& window, const WindowSize& size, const std::optional<QRect>& frameBefore,
                  int reservedHeight = 0);

/**
    Calls `refit` on a later turn whenever the room the window has may have changed: once the
    desktop has decorated it (its title bar was not known when it was first placed), when the
    decoration changes, and when the free area of its screen does (a panel came or went).
*/
void refitOnChanges(QWidget& window, std::function<void()> refit);

/**
    A window that shows one layout of `size`: it takes the layout's ideal size and minimum as far
    as room() allows, now, before it is first shown, and again, keeping its place, on every change
    refitOnChanges() reports. What it no longer holds is the layout's to scroll.
*/
void keepFitted(QWidget& window, const WindowSize& size);

} // namespace WindowPlacer
} // namespace tolvane
