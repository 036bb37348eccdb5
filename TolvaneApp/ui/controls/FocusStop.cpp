#include "ui/controls/FocusStop.h"

#include "ui/paint/FocusRing.h"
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
    }

    QRect shown() const {
        return halo_ && halo_->isVisible() ? halo_->geometry().translated(hostOffset()) : QRect();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != &control_) {
            if (event->type() == QEvent::Move || event->type() == QEvent::Resize)
                follow();
            return false;
        }
        switch (event->type()) {
        case QEvent::FocusIn:
            showRing();
            break;
        case QEvent::FocusOut:
            // A popup the control opened (its notes, its menu) has the keys for a while, not the
            // focus: the ring stays to show what the popup belongs to, and the focus comes back.
            if (static_cast<QFocusEvent*>(event)->reason() == Qt::PopupFocusReason && control_.isVisible())
                break;
            // Disabled for a moment (the key while a take starts): Qt has moved the focus on.
            if (!control_.isEnabled())
                movedTo_ = QApplication::focusWidget();
            hideRing();
            break;
        case QEvent::Hide:
            hideRing();
            break;
        case QEvent::EnabledChange:
            // Back where it was, unless the DJ has moved the focus since.
            if (!control_.isEnabled())
                break;
            if (movedTo_ && QApplication::focusWidget() == landing())
                control_.setFocus(Qt::OtherFocusReason);
            movedTo_ = nullptr;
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
            if (button_ && key.key() != Qt::Key_Space && pressesKey(key)) {
                if (!key.isAutoRepeat() && button_->isEnabled())
                    button_->click();
                return true;
            }
            break;
        }
        default:
            break;
        }
        return false;
    }

private:
    /** Where the focus went when this was disabled, following it on past stops disabled in turn. */
    QWidget* landing() const;

    QPoint hostOffset() const {
        QWidget* host = halo_->parentWidget();
        return host->isWindow() ? QPoint() : host->mapTo(host->window(), QPoint());
    }

    void showRing() {
        hideRing();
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
    QPointer<QWidget> movedTo_;
    std::vector<QPointer<QWidget>> watched_;
};

Outline wholeOf(const QWidget& control, double radius) {
    return [&control, radius] { return Shape{QRectF(control.rect()), radius}; };
}

const Stop* stopOf(const QWidget& control) {
    for (QObject* child : control.children())
        if (const auto* stop = dynamic_cast<const Stop*>(child))
            return stop;
    return nullptr;
}

QWidget* Stop::landing() const {
    QWidget* at = movedTo_;
    // A few steps at most: a stop passes the focus on only while it is disabled.
    for (int step = 0; step < 16 && at && !at->isEnabled(); ++step) {
        const Stop* next = stopOf(*at);
        if (!next || !next->movedTo_)
            break;
        at = next->movedTo_;
    }
    return at;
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

void installRing(QWidget& control, double radius) {
    if (!stopOf(control))
        new Stop(control, nullptr, wholeOf(control, radius));
}

QRect shownRing(const QWidget& control) {
    const Stop* stop = stopOf(control);
    return stop ? stop->shown() : QRect();
}

} // namespace tolvane::FocusStop
