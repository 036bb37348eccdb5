#include "ui/deck/DeckPressArea.h"

#include "ui/controls/FocusStop.h"
#include "ui/deck/DeckGeometry.h"
#include "ui/deck/DeckPress.h"
#include "ui/deck/DeckRing.h"

#include "support/Clock.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace tolvane {
namespace {

constexpr double hoverSeconds = 0.15;
constexpr double pressSeconds = 0.12;
constexpr double pressedScale = 0.965;
// The ring stands this far off the lime label, so dark record shows between them and the lime
// line reads against the record rather than running into the label.
constexpr double ringAir = 6;

/** The button names what a press does; its description is the clock, always with hours, and the peak. */
class PressAccessible final : public QAccessibleWidget {
public:
    explicit PressAccessible(DeckPressArea* area) : QAccessibleWidget(area, QAccessible::Button) {
        addControllingSignal(QStringLiteral("clicked(bool)"));
    }

    QString text(QAccessible::Text kind) const override {
        if (kind == QAccessible::Description)
            return static_cast<const DeckPressArea*>(widget())->spokenReadout();
        return QAccessibleWidget::text(kind);
    }
    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString& action) override {
        if (action == pressAction())
            static_cast<DeckPressArea*>(widget())->click();
    }
};

QAccessibleInterface* pressAccessible(const QString&, QObject* object) {
    if (auto* area = dynamic_cast<DeckPressArea*>(object))
        return new PressAccessible(area);
    return nullptr;
}

} // namespace

double DeckPressArea::Ease::at(double now) const {
    if (duration <= 0 || now - since >= duration)
        return to;
    const double p = std::clamp((now - since) / duration, 0.0, 1.0);
    // Ease-out: fast at first, slowing into the end.
    const double eased = 1 - std::pow(1 - p, 3);
    return from + (to - from) * eased;
}

void DeckPressArea::Ease::head(double target, double now, double seconds) {
    from = at(now);
    to = target;
    since = now;
    duration = seconds;
}

DeckPressArea::DeckPressArea(DeckRing& ring) : QAbstractButton(&ring), ring_(ring) {
    static const bool installed = (QAccessible::installFactory(pressAccessible), true);
    (void)installed;
    setMouseTracking(true);
    FocusStop::install(*this, [this] {
        // Round the label band the press area sits in: on the lime label the ring would not show.
        const DeckGeometry unit = DeckGeometry::of(1000, 1000);
        const double side = std::min(width(), height()) * unit.labelRadius / unit.hubRadius + 2 * ringAir;
        return FocusStop::Shape{QRectF((width() - side) / 2, (height() - side) / 2, side, side), side / 2};
    });
    FocusStop::pressOnKeyDown(*this);
    setCursor(Qt::PointingHandCursor);
    connect(this, &QAbstractButton::pressed, this, [this] {
        press_.head(1, now(), pressSeconds);
        ring_.scheduleFrames();
        refresh();
    });
    connect(this, &QAbstractButton::released, this, [this] {
        press_.head(0, now(), pressSeconds);
        ring_.scheduleFrames();
        refresh();
    });
}

double DeckPressArea::now() const {
    return ring_.clock_.monotonicSeconds();
}

double DeckPressArea::hover() const {
    return hover_.at(now());
}

bool DeckPressArea::easing() const {
    const double t = now();
    return t - hover_.since < hover_.duration || t - press_.since < press_.duration;
}

void DeckPressArea::refreshTexts() {
    const DeckPressTexts texts = DeckPress::texts(ring_.state());
    setToolTip(texts.helpText);
    setAccessibleName(texts.accessibilityLabel);
    setText(texts.accessibilityLabel);
}

QString DeckPressArea::spokenReadout() const {
    const DeckPressFrame frame = ring_.pressFrame(0);
    return frame.clock.accessibilityLabel() + QStringLiteral(", ") + DeckPress::peakReadout(frame.levels);
}

bool DeckPressArea::hitButton(const QPoint& pos) const {
    // Only the circle inside the square: the corners belong to the record around it.
    const QPointF centre(width() / 2.0, height() / 2.0);
    const double radius = std::min(width(), height()) / 2.0;
    const QPointF offset = QPointF(pos) + QPointF(0.5, 0.5) - centre;
    return offset.x() * offset.x() + offset.y() * offset.y() <= radius * radius;
}

void DeckPressArea::setHovered(bool hovered) {
    if (hovered == hovered_)
        return;
    hovered_ = hovered;
    hover_.head(hovered ? 1 : 0, now(), hoverSeconds);
    ring_.scheduleFrames();
    refresh();
}

void DeckPressArea::enterEvent(QEnterEvent* event) {
    setHovered(hitButton(event->position().toPoint()));
}

void DeckPressArea::leaveEvent(QEvent*) {
    setHovered(false);
}

void DeckPressArea::mouseMoveEvent(QMouseEvent* event) {
    setHovered(hitButton(event->position().toPoint()));
    QAbstractButton::mouseMoveEvent(event);
}

QTransform DeckPressArea::placement() const {
    const double scale = 1 - (1 - pressedScale) * press_.at(now());
    const QPointF centre(width() / 2.0, height() / 2.0);
    // The area is whole pixels; the column is laid out in the exact square of the deck.
    const double side = DeckPress::side(DeckGeometry::of(deckBox(QSizeF(ring_.size())).size()).size);
    QTransform placed;
    placed.translate(centre.x(), centre.y())
        .scale(scale, scale)
        .translate(-centre.x(), -centre.y())
        .translate((width() - side) / 2, (height() - side) / 2);
    return placed;
}

bool DeckPressArea::easeShown() const {
    return easeShown_ || easing();
}

void DeckPressArea::refresh() {
    easeShown_ = easing();
    const DeckPressFrame frame = ring_.pressFrame(hover());
    const QTransform at = placement();
    // Most calls come with new levels whose peak reads the same: nothing to draw anew.
    DeckPressLook look = DeckPress::look(frame);
    if (look == shownLook_ && at == shownAt_ && !shown_.items.empty())
        return;
    shownLook_ = std::move(look);
    DrawList drawn = DeckPress::draw(frame);
    QRegion changed;
    if (at == shownAt_) {
        changed = DrawList::changes(shown_, drawn, at);
    } else {
        changed += shownArea_;
        changed += at.mapRect(drawn.bounds()).toAlignedRect();
    }
    shownArea_ = at.mapRect(drawn.bounds()).toAlignedRect();
    shown_ = std::move(drawn);
    shownAt_ = at;
    // Through the deck it stands on: one repaint of the deck's area repaints both, where a
    // repaint of its own would repaint the deck beneath it again on its own.
    ring_.update(changed.translated(pos()));
}

void DeckPressArea::resizeEvent(QResizeEvent*) {
    refresh();
    update();
}

void DeckPressArea::paintEvent(QPaintEvent* event) {
    if (!event->region().intersects(shownArea_))
        return;
    QPainter painter(this);
    painter.setTransform(shownAt_);
    shown_.within(event->region(), shownAt_).paint(painter);
}

} // namespace tolvane
