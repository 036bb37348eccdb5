#include "ui/controls/FocusHandoff.h"

#include "ui/controls/FocusStop.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QTimer>
#include <QWidget>

#include <algorithm>

namespace tolvane {
namespace {

/** The one that acts: the newest made. */
FocusHandoff* acting = nullptr;

bool isTab(const QKeyEvent& key) {
    return key.key() == Qt::Key_Tab || key.key() == Qt::Key_Backtab;
}

} // namespace

FocusHandoff::FocusHandoff(const Clock& clock, DoubleClickInterval::Source interval)
    : clock_(clock), interval_(std::move(interval)), before_(acting) {
    acting = this;
    qApp->installEventFilter(this);
}

FocusHandoff::~FocusHandoff() {
    if (acting == this)
        acting = before_;
}

bool FocusHandoff::eventFilter(QObject* watched, QEvent* event) {
    if (acting != this)
        return false;
    if (event->isInputEvent())
        if (const auto stamp = static_cast<QInputEvent*>(event)->timestamp(); stamp != 0)
            lastInput_ = stamp;
    switch (event->type()) {
    case QEvent::FocusIn:
        // A window gets one too as it is activated; the keys go to the widget inside.
        if (watched->isWidgetType())
            focused(*static_cast<QWidget*>(watched), static_cast<QFocusEvent*>(event)->reason());
        break;
    case QEvent::KeyRelease: {
        const auto& key = *static_cast<QKeyEvent*>(event);
        if (isTab(key))
            tabbing_ = false;
        else if (FocusStop::pressesKey(key))
            released_[key.key()] = key.timestamp();
        break;
    }
    case QEvent::ShortcutOverride:
    case QEvent::KeyPress: {
        auto& key = *static_cast<QKeyEvent*>(event);
        const bool press = event->type() == QEvent::KeyPress;
        if (press && isTab(key)) {
            // Qt moves the focus while it delivers the press; a focus moved later is not the Tab's.
            tabbing_ = true;
            QTimer::singleShot(0, this, [this] { tabbing_ = false; });
            handedTo_ = nullptr;
            break;
        }
        // Qt hands a key to the window before the widget: only the guarded control's events count.
        if (watched != handedTo_ || !FocusStop::pressesKey(key))
            break;
        if (lets(key))
            break;
        // Taken here, the press reaches neither the control, nor a dialog's default button behind
        // it, nor a shortcut of the window.
        key.accept();
        return true;
    }
    default:
        break;
    }
    return false;
}

void FocusHandoff::focused(QWidget& widget, Qt::FocusReason reason) {
    const bool own = reason == Qt::MouseFocusReason ||
                     ((reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason) && tabbing_);
    if (own) {
        handedTo_ = nullptr;
        return;
    }
    handedTo_ = &widget;
    since_ = clock_.monotonicSeconds();
    handedAfter_ = lastInput_;
    guards_ = interval_();
    acted_.clear();
}

bool FocusHandoff::repeats(const QKeyEvent& key) const {
    if (key.isAutoRepeat())
        return true;
    // X repeats a held key as a release and a press at the same moment, and Qt marks the pair as
    // a repeat only when the press has already arrived as it reads the release. Qt's own test
    // allows the press 10 ms. Events made without a time (0) are never a window system's repeats.
    const auto released = released_.find(key.key());
    return key.timestamp() != 0 && released != released_.end() && released->second != 0 &&
           key.timestamp() >= released->second && key.timestamp() - released->second <= 10;
}

bool FocusHandoff::soonAfterHandoff(const QKeyEvent& key) const {
    // The application may take longer than the interval to get to the next press, painting what the
    // first one brought up: the DJ's own times, as the window system stamped them, still tell a
    // double tap. Events made without a time (0) never count.
    return key.timestamp() != 0 && handedAfter_ != 0 && key.timestamp() >= handedAfter_ &&
           static_cast<double>(key.timestamp() - handedAfter_) < guards_ * 1000;
}

bool FocusHandoff::lets(const QKeyEvent& key) {
    const bool acted = std::find(acted_.begin(), acted_.end(), key.key()) != acted_.end();
    if (repeats(key))
        return acted;
    if (clock_.monotonicSeconds() - since_ < guards_ || soonAfterHandoff(key))
        return false;
    if (!acted)
        acted_.push_back(key.key());
    return true;
}

} // namespace tolvane
