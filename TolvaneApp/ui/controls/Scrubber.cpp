/*
 * A position bar widget that draws the fraction it is given through ScrubberLayout and never moves
 * itself: every pointer press, drag move, arrow key and accessibility action ends in
 * requestSeek(), which hands the asked-for fraction to the host's seek callback. The host pushes
 * the resulting fraction back with setFraction(), which repaints and, while assistive technology
 * is active, announces the new value. A factory installed once per process gives Qt a custom
 * accessible interface for each Scrubber, so it appears as one slider with no children.
 */
#include "ui/controls/Scrubber.h"

#include "ui/controls/FocusStop.h"
#include "ui/controls/ScrubberLayout.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace tolvane {
namespace {

/** One adjustable element: the track, the played part and the knob are not elements of their own. */
class ScrubberAccessible final : public QAccessibleWidget {
public:
    explicit ScrubberAccessible(Scrubber* scrubber) : QAccessibleWidget(scrubber, QAccessible::Slider) {}

    // The cast holds because the factory only builds this interface for an object that passed a
    // dynamic_cast to Scrubber.
    const Scrubber& scrubber() const { return *static_cast<const Scrubber*>(widget()); }

    QString text(QAccessible::Text kind) const override {
        if (kind == QAccessible::Name)
            return QStringLiteral("Place in the take");
        if (kind == QAccessible::Value)
            return ScrubberLayout::accessibilityValue(scrubber().fraction());
        return QAccessibleWidget::text(kind);
    }
    // No children: the track, the played part and the knob are only painted, not widgets or
    // accessible elements.
    int childCount() const override { return 0; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }

    QStringList actionNames() const override { return {increaseAction(), decreaseAction()}; }
    // Both actions step from the current fraction, so at 0.98 an increase asks for 1.03; nothing
    // here clamps it.
    void doAction(const QString& name) override {
        if (name == increaseAction())
            scrubber().requestSeek(scrubber().fraction() + ScrubberLayout::step);
        else if (name == decreaseAction())
            scrubber().requestSeek(scrubber().fraction() - ScrubberLayout::step);
        else
            QAccessibleWidget::doAction(name);
    }
};

// Qt asks this factory about every object; returning null for anything that is not a Scrubber
// leaves it to other factories or the default.
QAccessibleInterface* scrubberAccessible(const QString&, QObject* object) {
    if (auto* scrubber = dynamic_cast<Scrubber*>(object))
        return new ScrubberAccessible(scrubber);
    return nullptr;
}

} // namespace

Scrubber::Scrubber(QWidget* parent) : QWidget(parent) {
    // The static initialiser runs once per process, so only the first Scrubber built installs the
    // factory.
    static const bool installed = (QAccessible::installFactory(scrubberAccessible), true);
    (void)installed;
    setFixedHeight(static_cast<int>(ScrubberLayout::height));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAccessibleName(QStringLiteral("Place in the take"));
    // The focus ring's radius is half the height, so it rounds the bar's ends fully.
    FocusStop::installRing(*this, ScrubberLayout::height / 2);
}

void Scrubber::setFraction(double fraction) {
    // An unchanged fraction skips both the repaint and the accessibility event.
    if (fraction == fraction_)
        return;
    fraction_ = fraction;
    update();
    if (QAccessible::isActive()) {
        QAccessibleValueChangeEvent event(this, ScrubberLayout::accessibilityValue(fraction_));
        QAccessible::updateAccessibility(&event);
    }
}

void Scrubber::requestSeek(double fraction) const {
    // With no callback set, requests are dropped.
    if (seek_)
        seek_(fraction);
}

QSize Scrubber::sizeHint() const {
    // Width 200 is only a preference; the Expanding policy lets the layout stretch it, and the
    // height stays fixed.
    return {200, height()};
}

void Scrubber::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // The layout is rebuilt from the current width on every paint, so a resize needs no
    // bookkeeping.
    ScrubberLayout::of(fraction_, width()).draw().paint(painter);
}

void Scrubber::keyPressEvent(QKeyEvent* event) {
    // The arrows step as a screen reader's increment and decrement do.
    if (event->key() == Qt::Key_Right || event->key() == Qt::Key_Left) {
        const double step = event->key() == Qt::Key_Right ? ScrubberLayout::step : -ScrubberLayout::step;
        requestSeek(fraction_ + step);
        return;
    }
    QWidget::keyPressEvent(event);
}

void Scrubber::mousePressEvent(QMouseEvent* event) {
    // Only the left button seeks; a press of any other button does nothing.
    if (event->button() == Qt::LeftButton)
        requestSeek(ScrubberLayout::fractionAt(event->position().x(), width()));
}

void Scrubber::mouseMoveEvent(QMouseEvent* event) {
    // buttons() holds the buttons down during the move, so hovering without the left button held
    // asks for nothing.
    if (event->buttons() & Qt::LeftButton)
        requestSeek(ScrubberLayout::fractionAt(event->position().x(), width()));
}

} // namespace tolvane
