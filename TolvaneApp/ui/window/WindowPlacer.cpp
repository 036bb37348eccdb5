#include "ui/window/WindowPlacer.h"

#include "ui/window/WindowPlacement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace tolvane::WindowPlacer {
namespace {

WindowPlacement::Frame frameOf(const QRect& rect) {
    return {rect.x(), rect.y(), rect.width(), rect.height()};
}

bool placesItsOwnWindows() {
    // A Wayland compositor places windows itself: there a window may only ask for a size.
    return !QGuiApplication::platformName().startsWith(QStringLiteral("wayland"));
}

QRect availableArea(const QWidget& window, const std::optional<QRect>& frameBefore) {
    const QScreen* screen = frameBefore ? QGuiApplication::screenAt(frameBefore->center()) : nullptr;
    if (screen == nullptr)
        screen = window.screen();
    return screen != nullptr ? screen->availableGeometry() : QRect();
}

} // namespace

void place(QWidget& window, QSize content, const std::optional<QRect>& frameBefore) {
    const QRect area = availableArea(window, frameBefore);
    if (!placesItsOwnWindows() || area.isEmpty()) {
        window.resize(content);
        return;
    }
    const bool created = window.testAttribute(Qt::WA_WState_Created);
    const QRect frame = window.frameGeometry();
    const QRect inner = window.geometry();
    const WindowPlacement::Margins margins =
        created ? WindowPlacement::Margins{inner.left() - frame.left(), inner.top() - frame.top(),
                                           frame.right() - inner.right(), frame.bottom() - inner.bottom()}
                : WindowPlacement::Margins{};
    const auto placed =
        WindowPlacement::frame(frameBefore ? std::optional(frameOf(*frameBefore)) : std::nullopt,
                               content.width(), content.height(), margins, frameOf(area));
    if (!created) {
        // Before the window exists, a move places the frame's corner, title bar included.
        window.resize(content);
        window.move(placed.x, placed.y);
        return;
    }
    const auto inside = WindowPlacement::content(placed, margins);
    window.setGeometry(inside.x, inside.y, inside.width, inside.height);
}

} // namespace tolvane::WindowPlacer
