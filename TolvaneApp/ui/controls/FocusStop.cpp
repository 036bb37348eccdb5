#include "ui/controls/FocusStop.h"

#include "ui/controls/FocusPlace.h"
#include "ui/paint/FocusRing.h"
#include "ui/platform/InputClock.h"
#include "ui/style/AppStyle.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QPointer>

#include <cmath>
#include <vector>

namespace tolvane::FocusStop {
namespace {

/** The ring's own view, above the control: it takes no pointer and no focus. */
class Halo final : public QWidget {
public:
    explicit Halo(QWidget* host) : QWidget(host) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setFocusPolicy(Qt::NoFocus);
    }

    void place(const QRectF& outline, double radius) {
        const double reach = FocusRing::reach;
        const QRect whole = outline.adjusted(-reach, -reach, reach, reach).toAlignedRect();
        outline_ = outline.translated(-QPointF(whole.topLeft()));
        radius_ = radius;
        setGeometry(whole);
        raise();
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        FocusRing::paint(painter, outline_, radius_);
    }

private:
    QRectF outline_;
    double radius_ = 0;
};

/** The widget the ring is drawn in: a scroll view's viewport clips it as it clips the control. */
QWidget* ringHost(QWidget& control) {
    for (QWidget* at = control.parentWidget(); at; at = at->parentWidget()) {
        if (auto* scroll = qobject_cast<QAbstractScrollArea*>(at->parentWidget());
            scroll && scroll->viewport() == at)
            return at;
        if (at->isWindow())
            return at;
    }
    return control.window();
}

class Stop final : public QObject {
public:
    Stop(QWidget& control, QAbstractButton* button, Outline outline)
        : QObject(&control), control_(control), button_(button), outline_(std::move(outline)) {
        control.setFocusPolicy(Qt::TabFocus);
        AppStyle::setOwnFocusSign(control);
        control.installEventFilter(this);
        // The place that holds this control's focus may give it up to anything, Tab or a click.
        connect(qApp, &QApplication::focusChanged, this, [this] { showRing(); });
    }

    // A control deleted while its place held the focus takes its ring along.
    ~Stop() override { hideRing(); }

    QRect shown() const {
        return halo_ && halo_->isVisible() ? halo_->geometry().translated(hostOffset()) : QRect();
    }

    Shape shape() const { return outline_(); }

    void pressOnKeyDown() { spaceOnPress_ = true; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == popup_ && event->type() == QEvent::Hide) {
            popup_->removeEventFilter(this);
            popup_ = nullptr;
            showRing();
            return false;
        }
        if (watched != &control_) {
            if (event->type() == QEvent::Move || event->type() == QEvent::Resize)
                follow();
            return false;
        }
        switch (event->type()) {
        case QEvent::FocusIn:
            focused_ = true;
            showRing();
            break;
        case QEvent::FocusOut: {
            focused_ = false;
            const auto reason = static_cast<QFocusEvent*>(event)->reason();
            // A popup the control opened (its notes, its menu) has the keys for a while, not the
            // focus: the ring stays to show what the popup belongs to, and the focus comes back.
            // (The tray's panel, a popup itself, is the control's own window, not such a popup.)
            if (const QWidget* popup = QApplication::activePopupWidget();
                popup && popup != control_.window() && control_.isVisible()) {
                watchPopup();
                break;
            }
            // Disabled or hidden with the focus, which Qt dropped rather than moving it (a parent
            // was disabled): its place has it now.
            if (!ready() && !QApplication::focusWidget() && reason != Qt::ActiveWindowFocusReason)
                FocusPlace::hold(control_);
            showRing();
            break;
        }
        case QEvent::Show:
        case QEvent::EnabledChange:
            // Ready again where its place still holds the focus: it has it back.
            if (ready() && FocusPlace::holdsFor(control_))
                control_.setFocus(Qt::OtherFocusReason);
            showRing();
            break;
        case QEvent::Hide:
            showRing();
            break;
        case QEvent::Move:
        case QEvent::Resize:
            follow();
            break;
        case QEvent::ShortcutOverride:
            // The window's Space (play and pause) must not take the key from the focused button.
            if (button_ && pressesKey(*static_cast<QKeyEvent*>(event))) {
                event->accept();
                return true;
            }
            break;
        case QEvent::KeyPress: {
            const auto& key = *static_cast<QKeyEvent*>(event);
            // A button presses on Space by itself; Return and Enter press it as well, once when held.
            if (button_ && (key.key() != Qt::Key_Space || spaceOnPress_) && pressesKey(key)) {
                if (!InputClock::repeats(key) && button_->isEnabled())
                    button_->click();
                return true;
            }
            break;
        }
        case QEvent::KeyRelease:
            // Its press has acted already; X's release in the middle of a held key's repeats is no click.
            if (spaceOnPress_ && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Space)
                return true;
            break;
        default:
            break;
        }
        return false;
    }

private:
    bool ready() const { return control_.isEnabled() && control_.isVisible(); }

    /** The ring stays while the popup the control opened is up, however the popup goes. */
    void watchPopup() {
        if (popup_)
            popup_->removeEventFilter(this);
        popup_ = QApplication::activePopupWidget();
        if (popup_)
            popup_->installEventFilter(this);
    }

    QPoint hostOffset() const {
        QWidget* host = halo_->parentWidget();
        return host->isWindow() ? QPoint() : host->mapTo(host->window(), QPoint());
    }

    /** The ring shows while the control has the focus, or, busy, while its place holds it. */
    void showRing() {
        const bool wanted = control_.isVisible() && (focused_ || popup_ || FocusPlace::holdsFor(control_));
        if (!wanted) {
            hideRing();
            return;
        }
        if (halo_) {
            follow();
            return;
        }
        QWidget* host = ringHost(control_);
        halo_ = new Halo(host);
        for (QWidget* at = control_.parentWidget(); at && at != host; at = at->parentWidget()) {
            at->installEventFilter(this);
            watched_.emplace_back(at);
        }
        follow();
        halo_->show();
    }

    void hideRing() {
        for (const auto& at : watched_)
            if (at)
                at->removeEventFilter(this);
        watched_.clear();
        if (!halo_)
            return;
        // Hidden now, deleted on a later turn: the ring goes on the control's hide event, which Qt
        // sends while it walks a list of the host's children that holds the ring too.
        halo_->hide();
        halo_->deleteLater();
        halo_ = nullptr;
    }

    void follow() {
        if (!halo_)
            return;
        const Shape shape = outline_();
        halo_->place(shape.outline.translated(control_.mapTo(halo_->parentWidget(), QPointF())),
                     shape.radius);
    }

    QWidget& control_;
    QAbstractButton* button_;
    Outline outline_;
    QPointer<Halo> halo_;
    std::vector<QPointer<QWidget>> watched_;
    /** The popup of the control's own that has the keys while it is up. */
    QPointer<QWidget> popup_;
    bool focused_ = false; ///< between the control's FocusIn and FocusOut
    bool spaceOnPress_ = false;
};

Outline wholeOf(const QWidget& control, double radius) {
    return [&control, radius] { return Shape{QRectF(control.rect()), radius}; };
}

Stop* stopOf(const QWidget& control) {
    for (QObject* child : control.children())
        if (auto* stop = dynamic_cast<Stop*>(child))
            return stop;
    return nullptr;
}

} // namespace

bool pressesKey(const QKeyEvent& event) {
    const bool plain = (event.modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    return plain &&
           (event.key() == Qt::Key_Space || event.key() == Qt::Key_Return || event.key() == Qt::Key_Enter);
}

void install(QAbstractButton& button, double radius) {
    install(button, wholeOf(button, radius));
}

void install(QAbstractButton& button, Outline outline) {
    if (!stopOf(button))
        new Stop(button, &button, std::move(outline));
}

void pressOnKeyDown(QAbstractButton& button) {
    if (Stop* stop = stopOf(button))
        stop->pressOnKeyDown();
}

void installRing(QWidget& control, double radius) {
    if (!stopOf(control))
        new Stop(control, nullptr, wholeOf(control, radius));
}

QRect shownRing(const QWidget& control) {
    const Stop* stop = stopOf(control);
    return stop ? stop->shown() : QRect();
}

std::optional<QRectF> ringArea(const QWidget& control) {
    const Stop* stop = stopOf(control);
    if (!stop)
        return std::nullopt;
    const double reach = FocusRing::reach;
    return stop->shape().outline.adjusted(-reach, -reach, reach, reach);
}

} // namespace tolvane::FocusStop
