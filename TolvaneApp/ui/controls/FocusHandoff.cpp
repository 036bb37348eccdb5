#include "ui/controls/FocusHandoff.h"

#include "ui/controls/FocusStop.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QStyleHints>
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

FocusHandoff::FocusHandoff(const Clock& clock) : FocusHandoff(clock, std::nullopt) {}

FocusHandoff::FocusHandoff(const Clock& clock, double interval)
    : FocusHandoff(clock, std::optional<double>(interval)) {}

FocusHandoff::FocusHandoff(const Clock& clock, std::optional<double> interval)
    : clock_(clock), interval_(interval), before_(acting) {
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
        auto& key = *static_cast<QKeyEvent*>(event);
        const bool press = event->type() == QEvent::KeyPress;
        if (press && isTab(key)) {
            // Qt moves the focus while it delivers the press; a focus moved later is not the Tab's.
            tabbing_ = true;
            QTimer::singleShot(0, this, [this] { tabbing_ = false; });
            handedTo_ = nullptr;
            break;
        }
        const bool keptOff = press && keptOff_ == key.key();
        if (press)
            keptOff_ = 0;
        if (watched != handedTo_ || !FocusStop::pressesKey(key))
            break;
        if (!keptOff && lets(key))
            break;
        // Taken here, the press reaches neither the control, nor a dialog's default button behind
        // it, nor a shortcut of the window.
        if (!press)
            keptOff_ = key.key();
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
    guards_ = interval_ ? *interval_ : QGuiApplication::styleHints()->mouseDoubleClickInterval() / 1000.0;
    acted_.clear();
}

bool FocusHandoff::lets(const QKeyEvent& key) {
    const bool acted = std::find(acted_.begin(), acted_.end(), key.key()) != acted_.end();
    if (key.isAutoRepeat())
        return acted;
    if (clock_.monotonicSeconds() - since_ < guards_)
        return false;
    if (!acted)
        acted_.push_back(key.key());
    return true;
}

} // namespace tolvane
