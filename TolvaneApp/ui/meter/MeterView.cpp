/*
 * Draws the level meter and speaks it to screen readers as one element. `setLevels` stores the new
 * levels and calls `refresh`, which rebuilds the draw list through MeterDrawing and invalidates
 * only the parts reported as changed against `shown_`. `paintEvent` paints whatever `shown_`
 * holds. The accessibility factory gives every MeterView an interface that reads its name and
 * value from the widget.
 */
#include "ui/meter/MeterView.h"

#include "ui/meter/MeterDrawing.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QPainter>

namespace tolvane {
namespace {

/** One element: what the DJ hears is the two levels, not the segments. */
class MeterAccessible final : public QAccessibleWidget {
public:
    explicit MeterAccessible(MeterView* meter) : QAccessibleWidget(meter, QAccessible::Indicator) {}

    QString text(QAccessible::Text kind) const override {
        const auto* meter = static_cast<const MeterView*>(widget());
        if (kind == QAccessible::Name)
            return QStringLiteral("Level meter");
        if (kind == QAccessible::Value)
            return MeterDrawing::accessibilityValue(meter->levels());
        return QAccessibleWidget::text(kind);
    }
    int childCount() const override { return 0; }
    // With no children, assistive tools see the meter as one element rather than its segments.
    QAccessibleInterface* child(int) const override { return nullptr; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
};

// Qt asks this factory about every object it exposes. Returning null leaves all other objects to
// their default interfaces.
QAccessibleInterface* meterAccessible(const QString&, QObject* object) {
    // No meta-object of its own: the meter is recognised by its type.
    if (auto* meter = dynamic_cast<MeterView*>(object))
        return new MeterAccessible(meter);
    return nullptr;
}

} // namespace

MeterView::MeterView(bool compact, int segments, QWidget* parent)
    : QWidget(parent), compact_(compact), segments_(segments) {
    // The static local installs the factory once per process, on the first construction.
    static const bool installed = (QAccessible::installFactory(meterAccessible), true);
    (void)installed;
    setFixedHeight(static_cast<int>(MeterLayout::of(compact).height));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAccessibleName(QStringLiteral("Level meter"));
}

void MeterView::setLevels(const MeterLevels& levels) {
    if (levels == levels_)
        return;
    // The texts are made only for a listening screen reader: this runs 30 times a second.
    const bool listened = QAccessible::isActive();
    // The old text is captured before `levels_` changes. The event then fires only when the
    // whole-decibel text changes, so -12.2 to -12.4 dB ("-12" both times) stays silent.
    const QString spoken = listened ? MeterDrawing::accessibilityValue(levels_) : QString();
    levels_ = levels;
    refresh();
    if (!listened)
        return;
    if (const QString value = MeterDrawing::accessibilityValue(levels_); value != spoken) {
        QAccessibleValueChangeEvent event(this, value);
        QAccessible::updateAccessibility(&event);
    }
}

QSize MeterView::sizeHint() const {
    return {compact_ ? 240 : 360, height()};
}

void MeterView::refresh() {
    DrawList drawn = MeterDrawing::draw(levels_, compact_, segments_, width());
    update(DrawList::changes(shown_, drawn));
    shown_ = std::move(drawn);
}

// Every position scales with the width, so the whole widget is repainted rather than only the
// reported changes.
void MeterView::resizeEvent(QResizeEvent*) {
    refresh();
    update();
}

void MeterView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    shown_.paint(painter);
}

} // namespace tolvane
