/*
 * Applies the pure placement arithmetic to live Qt windows. It reads the available area of the
 * window's screen and the window's current decoration margins, turns them into WindowPlacement
 * frames, and applies the result with resize, move or setGeometry. keepFitted fits once at once
 * and then attaches a Refit object owned by the window. Refit's event filter and its screen
 * connection schedule one deferred refit for each burst of changes, and that refit passes the
 * current frame so the window keeps its place.
 */
#include "ui/window/WindowPlacer.h"

#include "ui/window/WindowPlacement.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWidget>

namespace tolvane::WindowPlacer {
namespace {

WindowPlacement::Frame frameOf(const QRect& rect) {
    return {rect.x(), rect.y(), rect.width(), rect.height()};
}

// Any platform name beginning with "wayland" counts as Wayland; every other platform is given a
// position.
bool placesItsOwnWindows() {
    // A Wayland compositor places windows itself: there a window may only ask for a size.
    return !QGuiApplication::platformName().startsWith(QStringLiteral("wayland"));
}

// Prefers the screen under the previous frame's centre, so a window moved to another screen is
// fitted to that screen. Otherwise it uses the window's own screen. When neither is known it
// returns an empty rectangle, which callers read as an unknown screen.
QRect availableArea(const QWidget& window, const std::optional<QRect>& frameBefore) {
    const QScreen* screen = frameBefore ? QGuiApplication::screenAt(frameBefore->center()) : nullptr;
    if (screen == nullptr)
        screen = window.screen();
    return screen != nullptr ? screen->availableGeometry() : QRect();
}

/** The decoration as the desktop draws it now; none before the window exists. */
WindowPlacement::Margins marginsOf(const QWidget& window) {
    if (!window.testAttribute(Qt::WA_WState_Created))
        return {};
    const QRect frame = window.frameGeometry();
    // Each margin is the distance between the frame and content edges; e.g. a frame top of 0 and a
    // content top of 28 give a top margin of 28. QRect's inclusive right() and bottom() cancel out
    // in the subtraction.
    const QRect inner = window.geometry();
    return {inner.left() - frame.left(), inner.top() - frame.top(), frame.right() - inner.right(),
            frame.bottom() - inner.bottom()};
}

/** Watches a window for what changes its room, and refits it once per burst of changes. */
class Refit final : public QObject {
public:
    Refit(QWidget& window, std::function<void()> refit)
        : QObject(&window), window_(window), refit_(std::move(refit)), margins_(marginsOf(window)) {
        window.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        switch (event->type()) {
        // On show the window may be on a new screen, so the screen watch is renewed before the
        // margins are compared.
        case QEvent::Show:
            watchScreen();
            check();
            break;
        // The window manager's decoration arrives as a move of the content inside its new frame.
        case QEvent::Move:
        case QEvent::Resize:
            check();
            break;
        default:
            break;
        }
        // Returning false passes every event on to the window unchanged.
        return false;
    }

private:
    void check() {
        const auto margins = marginsOf(window_);
        // A move or resize that leaves the margins as they were schedules nothing, so a refit's
        // own setGeometry leads to another refit only if the decoration changed.
        if (margins == margins_)
            return;
        margins_ = margins;
        later();
    }

    void watchScreen() {
        QScreen* screen = window_.screen();
        if (screen == screen_)
            return;
        // Drops the old screen's connection, so only panel changes on the current screen lead to a
        // refit.
        if (screen_)
            disconnect(screen_, nullptr, this, nullptr);
        screen_ = screen;
        if (screen)
            connect(screen, &QScreen::availableGeometryChanged, this, [this] { later(); });
    }

    void later() {
        // The pending flag folds every change made before the next event-loop turn into one refit.
        // A window that is hidden by then is skipped.
        if (pending_)
            return;
        pending_ = true;
        QTimer::singleShot(0, this, [this] {
            pending_ = false;
            if (window_.isVisible())
                refit_();
        });
    }

    QWidget& window_;
    std::function<void()> refit_;
    WindowPlacement::Margins margins_;
    // QPointer turns null if the screen is removed, so the comparison and the disconnect never
    // touch a deleted screen.
    QPointer<QScreen> screen_;
    bool pending_ = false;
};

} // namespace

QSize room(const QWidget& window, const std::optional<QRect>& frameBefore) {
    const QRect area = availableArea(window, frameBefore);
    // An unknown screen gives an empty size, which fitted() reads as no limit.
    if (area.isEmpty())
        return {};
    const auto room = WindowPlacement::room(marginsOf(window), frameOf(area));
    return {room.width, room.height};
}

WindowSize fitted(const QWidget& window, const WindowSize& size, const std::optional<QRect>& frameBefore,
                  int reservedHeight) {
    const QSize space = room(window, frameBefore);
    // Example: with room 1280×700 and reservedHeight 24, the advanced heights 580 and 620 stay as
    // they are (676 available). With room 1280×600, both become 576.
    return space.isEmpty() ? size : size.within(space.width(), space.height() - reservedHeight);
}

void refitOnChanges(QWidget& window, std::function<void()> refit) {
    new Refit(window, std::move(refit));
}

void keepFitted(QWidget& window, const WindowSize& size) {
    // The closure copies size and refers to the window. The copy kept by refitOnChanges lives in a
    // Refit that the window owns, so it goes with the window.
    const auto fit = [&window, size](const std::optional<QRect>& frameBefore) {
        const WindowSize limits = fitted(window, size, frameBefore);
        window.setMinimumSize(limits.minimumWidth, limits.minimumHeight);
        place(window, QSize(limits.idealWidth, limits.idealHeight), frameBefore);
    };
    // The first fit has no previous frame, so a window not yet placed is centred on its screen.
    fit(std::nullopt);
    // Later fits pass the current frame, so the window keeps its top edge and horizontal centre
    // while its limits change.
    refitOnChanges(window, [&window, fit] { fit(window.frameGeometry()); });
}

void place(QWidget& window, QSize content, const std::optional<QRect>& frameBefore) {
    const QRect area = availableArea(window, frameBefore);
    // On Wayland, or with an unknown screen, only the content size is set and the window's
    // position is not touched.
    if (!placesItsOwnWindows() || area.isEmpty()) {
        window.resize(content);
        return;
    }
    const bool created = window.testAttribute(Qt::WA_WState_Created);
    const WindowPlacement::Margins margins = marginsOf(window);
    const auto placed =
        WindowPlacement::frame(frameBefore ? std::optional(frameOf(*frameBefore)) : std::nullopt,
                               content.width(), content.height(), margins, frameOf(area));
    // Here the margins are zero, so placed is the content size alone, and its corner becomes the
    // frame's corner once the desktop decorates the window.
    if (!created) {
        // Before the window exists, a move places the frame's corner, title bar included.
        window.resize(content);
        window.move(placed.x, placed.y);
        return;
    }
    // A created window takes the computed frame less its margins, because setGeometry sets the
    // content rectangle without the decoration.
    const auto inside = WindowPlacement::content(placed, margins);
    window.setGeometry(inside.x, inside.y, inside.width, inside.height);
}

} // namespace tolvane::WindowPlacer
