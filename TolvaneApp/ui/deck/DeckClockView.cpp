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
    frames_.setInterval(1000 / framesPerSecond);
    connect(&frames_, &QTimer::timeout, this, [this] { update(); });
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
    const int refresh = static_cast<int>(DeckClock::refreshPeriod(since_) * 1000);
    if (isVisible() && (!refresh_.isActive() || refresh_.interval() != refresh))
        refresh_.start(refresh);
    const DeckClock clock = face();
    setAccessibleName(clock.accessibilityLabel());
    // "59:59.9" and "1:00:00" differ in width.
    if (sizeHint().width() != shownWidth_) {
        shownWidth_ = sizeHint().width();
        updateGeometry();
    }
    update();
}

void DeckClockView::paintEvent(QPaintEvent*) {
    const double now = clock_.monotonicSeconds();
    const DeckClock clock = face();
    roll_.show(clock.digits, now);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    DeckPress::drawClock(clock, &roll_, now, QPointF(0, 0), 1).paint(painter);
    if (!roll_.rolling(now))
        frames_.stop();
    else if (!frames_.isActive() && isVisible())
        frames_.start();
}

void DeckClockView::showEvent(QShowEvent*) {
    changed();
}

void DeckClockView::hideEvent(QHideEvent*) {
    refresh_.stop();
    frames_.stop();
}

} // namespace tolvane
