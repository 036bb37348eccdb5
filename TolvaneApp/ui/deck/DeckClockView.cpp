/*
 * Keeps a DeckClock readout painted in a widget and updates it by two timers. setTime() and the
 * slow refresh_ timer both go through changed(), which resets refresh_ to the current period,
 * updates the accessible name and the geometry, then calls refresh(). refresh() builds the face,
 * feeds its digits to the roll, draws them and repaints only the region that differs from the last
 * drawing. While a roll is under way, the 30 Hz frames_ timer keeps calling refresh(). Both timers
 * start only while the widget is visible, and hideEvent() stops them.
 */
#include "ui/deck/DeckClockView.h"

#include "support/Clock.h"
#include "ui/deck/DeckPress.h"

#include <QPainter>

#include <cmath>

namespace tolvane {
namespace {

constexpr int framesPerSecond = 30;

} // namespace

DeckClockView::DeckClockView(const Clock& clock, double size, QWidget* parent)
    : QWidget(parent), clock_(clock), size_(size) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    refresh_.setTimerType(Qt::PreciseTimer);
    connect(&refresh_, &QTimer::timeout, this, [this] { changed(); });
    // Integer division gives 33 ms, a little over 30 frames a second.
    frames_.setInterval(1000 / framesPerSecond);
    connect(&frames_, &QTimer::timeout, this, [this] { refresh(); });
    setAccessibleName(face().accessibilityLabel());
}

void DeckClockView::setTime(std::optional<SystemTime> since, std::optional<double> position) {
    if (since == since_ && position == position_)
        return;
    since_ = since;
    position_ = position;
    changed();
}

DeckClock DeckClockView::face() const {
    return DeckClock::of(since_, position_, size_, false, clock_.now());
}

QSize DeckClockView::sizeHint() const {
    const DeckClock clock = face();
    return {static_cast<int>(std::ceil(DeckPress::clockWidth(clock))),
            static_cast<int>(std::ceil(size_ * 0.92))};
}

void DeckClockView::changed() {
    // For example, 0.1 s gives 100 ms while a take runs, and 60 s gives 60000 ms otherwise.
    const int period = static_cast<int>(DeckClock::refreshPeriod(since_) * 1000);
    // Starting a timer again restarts its countdown, so it is restarted only when it is stopped or
    // its period changed. Otherwise each setTime() would push the next tick back.
    if (isVisible() && (!refresh_.isActive() || refresh_.interval() != period))
        refresh_.start(period);
    const DeckClock clock = face();
    setAccessibleName(clock.accessibilityLabel());
    // "59:59.9" and "1:00:00" differ in width.
    if (sizeHint().width() != shownWidth_) {
        shownWidth_ = sizeHint().width();
        updateGeometry();
    }
    refresh();
}

void DeckClockView::refresh() {
    const double now = clock_.monotonicSeconds();
    const DeckClock clock = face();
    // Digits never yet shown do not roll in.
    if (!painted_)
        roll_ = DeckClockRoll();
    roll_.show(clock.digits, now);
    DrawList drawn = DeckPress::drawClock(clock, &roll_, now, QPointF(0, 0), 1);
    update(DrawList::changes(shown_, drawn));
    shown_ = std::move(drawn);
    // The frame timer stops as soon as no cell rolls, and it starts only while the widget is
    // visible.
    if (!roll_.rolling(now))
        frames_.stop();
    else if (!frames_.isActive() && isVisible())
        frames_.start();
}

void DeckClockView::paintEvent(QPaintEvent*) {
    // The readout as it stands now, also where no timer has asked since (a picture taken on a
    // clock of its own).
    refresh();
    painted_ = true;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    shown_.paint(painter);
}

void DeckClockView::showEvent(QShowEvent*) {
    changed();
}

void DeckClockView::hideEvent(QHideEvent*) {
    refresh_.stop();
    frames_.stop();
}

} // namespace tolvane
