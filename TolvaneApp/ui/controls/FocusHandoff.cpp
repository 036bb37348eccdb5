#include "ui/controls/FocusHandoff.h"

#include "ui/controls/FocusStop.h"
#include "ui/platform/InputClock.h"

#include <QAction>
#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QTimer>
#include <QWidget>

#include <algorithm>

namespace tolvane {
namespace {

/** The one that acts: the newest made. */
FocusHandoff* acting = nullptr;

/**
    How long after a hand-over the focus it gives may arrive: a window the application opened or
    uncovered is activated by the window manager a moment later. A focus after that is the DJ's
    own doing or the window manager's.
*/
constexpr double focusArrives = 1.0;

bool isTab(const QKeyEvent& key) {
    return key.key() == Qt::Key_Tab || key.key() == Qt::Key_Backtab;
}

} // namespace

FocusHandoff::FocusHandoff(const Clock& clock, DoubleClickInterval::Source interval)
    : clock_(clock), interval_(std::move(interval)), before_(acting) {
    InputClock::watch();
    acting = this;
    qApp->installEventFilter(this);
}

FocusHandoff::~FocusHandoff() {
    if (acting == this)
        acting = before_;
}

void FocusHandoff::handOver() {
    if (acting)
        acting->mark(nullptr);
}

void FocusHandoff::handOver(QWidget& window) {
    if (acting)
        acting->mark(&window);
}

void FocusHandoff::mark(QWidget* window) {
    // Not in answer to a press of the DJ's: nothing to keep off.
    if (!lastPress_)
        return;
    pending_ = lastPress_;
    pendingSince_ = clock_.monotonicSeconds();
    if (!window)
        return;
    std::erase_if(windows_, [&](const GuardedWindow& each) { return !each.window || each.window == window; });
    windows_.push_back({window, *lastPress_});
}

bool FocusHandoff::eventFilter(QObject* watched, QEvent* event) {
    if (acting != this)
        return false;
    bool swallowed = false;
    switch (event->type()) {
    case QEvent::FocusIn:
        // A window gets one too as it is activated; the keys go to the widget inside.
        if (watched->isWidgetType())
            focused(*static_cast<QWidget*>(watched), static_cast<QFocusEvent*>(event)->reason());
        break;
    case QEvent::KeyRelease:
        if (isTab(*static_cast<QKeyEvent*>(event)))
            tabbing_ = false;
        break;
    case QEvent::ShortcutOverride:
    case QEvent::KeyPress: {
        const auto& key = *static_cast<QKeyEvent*>(event);
        if (event->type() == QEvent::KeyPress && isTab(key)) {
            // Qt moves the focus while it delivers the press; a focus moved later is not the Tab's.
            tabbing_ = true;
            QTimer::singleShot(0, this, [this] { tabbing_ = false; });
            handedTo_ = nullptr;
        } else if (watched == handedTo_ && FocusStop::pressesKey(key)) {
            // Qt hands a key to the window before the widget: only the guarded control's events count.
            swallowed = !lets(key);
        }
        if (!InputClock::repeats(key))
            lastPress_ = HandledPress{key.timestamp(), clock_.monotonicSeconds()};
        break;
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
        const auto& mouse = *static_cast<QMouseEvent*>(event);
        swallowed = swallowsClick(watched, mouse);
        lastPress_ = HandledPress{mouse.timestamp(), clock_.monotonicSeconds()};
        break;
    }
    case QEvent::MouseButtonRelease:
        if (lastPress_ && choosesMenuEntry(watched, *static_cast<QMouseEvent*>(event)))
            menuChoice_ = lastPress_;
        break;
    default:
        break;
    }
    if (!swallowed)
        return false;
    // Taken here, the press reaches neither the control, nor a dialog's default button behind it,
    // nor a shortcut of the window.
    event->accept();
    return true;
}

void FocusHandoff::focused(QWidget& widget, Qt::FocusReason reason) {
    const bool own = reason == Qt::MouseFocusReason ||
                     ((reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason) && tabbing_);
    if (own) {
        handedTo_ = nullptr;
        pending_.reset();
        return;
    }
    // The application moves the focus at other times too (a busy key ready again, a popup that
    // closes, a window the DJ activates): only a hand-over it said it makes is guarded.
    if (!pending_ || clock_.monotonicSeconds() - pendingSince_ > focusArrives)
        return;
    if (handedTo_ != &widget)
        acted_.clear();
    handedTo_ = &widget;
    handedFor_ = *pending_;
}

bool FocusHandoff::within(const HandledPress& since, std::uint64_t stamp) const {
    return InputClock::within(since, {stamp, clock_.monotonicSeconds()}, interval_());
}

bool FocusHandoff::lets(const QKeyEvent& key) {
    const bool acted = std::find(acted_.begin(), acted_.end(), key.key()) != acted_.end();
    if (InputClock::repeats(key))
        return acted;
    if (within(handedFor_, key.timestamp()))
        return false;
    if (!acted)
        acted_.push_back(key.key());
    return true;
}

bool FocusHandoff::swallowsClick(QObject* watched, const QMouseEvent& press) {
    if (!watched->isWidgetType())
        return false;
    if (menuChoice_) {
        const bool second = within(*menuChoice_, press.timestamp());
        menuChoice_.reset();
        if (second)
            return true;
    }
    const QWidget* window = static_cast<QWidget*>(watched)->window();
    return std::any_of(windows_.begin(), windows_.end(), [&](const GuardedWindow& each) {
        return each.window == window && within(each.since, press.timestamp());
    });
}

bool FocusHandoff::choosesMenuEntry(QObject* watched, const QMouseEvent& release) {
    const auto* menu = qobject_cast<QMenu*>(watched);
    if (!menu || release.button() != Qt::LeftButton)
        return false;
    const QAction* entry = menu->actionAt(release.position().toPoint());
    return entry && entry->isEnabled() && !entry->isSeparator() && !entry->menu();
}

} // namespace tolvane
