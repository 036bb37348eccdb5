#include "ui/deck/DeckRing.h"

#include "ui/deck/DeckGeometry.h"
#include "ui/deck/DeckPress.h"
#include "ui/deck/DeckPressArea.h"
#include "ui/deck/DeckStateDisplay.h"

#include "support/Clock.h"

#include <QPaintEvent>
#include <QPainter>

#include <chrono>
#include <cmath>
#include <memory>

namespace tolvane {
namespace {

/** An interval in whole milliseconds, rounded up: frames never come faster than their rate. */
int milliseconds(double seconds) {
    return static_cast<int>(std::ceil(seconds * 1000 - 1e-6));
}

/** What the clock reads: its digits and tenths. */
QString reading(const DeckClock& clock) {
    return clock.digits + clock.tenths.value_or(QString());
}

std::optional<SystemTime> takeStart(const DeckState& state) {
    if (const auto* recording = std::get_if<DeckState::Recording>(&state.value))
        return recording->since;
    return std::nullopt;
}

} // namespace

DeckRing::DeckRing(const Clock& clock, QWidget* parent)
    : QWidget(parent), clock_(clock), moving_(std::make_shared<DeckMotion>(), clock),
      sweepStart_(clock.monotonicSeconds()), lastFrame_(clock.monotonicSeconds()),
      press_(new DeckPressArea(*this)) {
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    frames_.setTimerType(Qt::PreciseTimer);
    frames_.setInterval(milliseconds(DeckMoving::frameInterval));
    connect(&frames_, &QTimer::timeout, this, [this] { frame(); });
    refresh_.setTimerType(Qt::PreciseTimer);
    connect(&refresh_, &QTimer::timeout, this, [this] { refreshPress(); });
    moving_.setInputs(state_, pose_, reduceMotion());
    press_->refreshTexts();
    changed();
}

DeckRing::~DeckRing() = default;

void DeckRing::setLevels(const MeterLevels& levels) {
    if (levels == levels_)
        return;
    const bool samePeak = levels.clipped == levels_.clipped &&
                          DeckPress::peakReadout(levels) == DeckPress::peakReadout(levels_);
    levels_ = levels;
    update(layers_.setLevels(levels));
    // Of the levels the press area shows only the peak, which mostly reads the same.
    if (!samePeak)
        refreshPress();
}

void DeckRing::setState(const DeckState& state) {
    if (state == state_)
        return;
    // A take playing on moves its position 30 times a second: the clock shows it now, the
    // seconds ring on the next frame, which comes while the platter turns.
    const auto* playing = std::get_if<DeckState::Playing>(&state.value);
    const auto* wasPlaying = std::get_if<DeckState::Playing>(&state_.value);
    if (playing && wasPlaying && playing->paused == wasPlaying->paused && !playing->paused &&
        frames_.isActive()) {
        state_ = state;
        refreshPress();
        return;
    }
    if (state.value.index() != state_.value.index())
        sweepStart_ = clock_.monotonicSeconds();
    state_ = state;
    press_->refreshTexts();
    changed();
}

void DeckRing::setHistory(std::vector<float> history) {
    if (history == history_)
        return;
    history_ = std::move(history);
    // A running frame clock draws the trace on its next frame; a paused layer draws it now.
    if (DeckStateDisplay::isArmDown(state_) && moving_.paused())
        showMoving(true);
}

void DeckRing::setTakeNumber(int number) {
    if (number == takeNumber_)
        return;
    takeNumber_ = number;
    showMoving(false);
}

void DeckRing::setPose(std::optional<double> pose) {
    if (pose == pose_)
        return;
    pose_ = pose;
    changed();
}

void DeckRing::setStill(bool still) {
    if (still == still_)
        return;
    still_ = still;
    changed();
}

void DeckRing::setSystemReduceMotion(bool reduce) {
    if (reduce == systemReduceMotion_)
        return;
    systemReduceMotion_ = reduce;
    changed();
}

void DeckRing::setAction(std::function<void()> action) {
    disconnect(press_, &QAbstractButton::clicked, nullptr, nullptr);
    if (action)
        connect(press_, &QAbstractButton::clicked, this, [action = std::move(action)] { action(); });
}

void DeckRing::setOnFaceplate(bool onFaceplate) {
    ground_.setOn(*this, onFaceplate);
}

void DeckRing::changed() {
    moving_.setInputs(state_, pose_, reduceMotion());
    scheduleFrames();
    // A paused layer is drawn once for the present moment; a running one shows the new state at
    // once and moves on its next frame.
    showMoving(moving_.paused());
    refreshPress();
}

void DeckRing::showEvent(QShowEvent*) {
    changed();
}

void DeckRing::hideEvent(QHideEvent*) {
    // A deck nobody sees draws nothing; showing it again picks up where the motion is.
    frames_.stop();
    refresh_.stop();
}

void DeckRing::scheduleFrames() {
    const double now = clock_.monotonicSeconds();
    const bool easing = press_->easing();
    const bool moving = !moving_.paused() || roll_.rolling(now) || easing;
    // The pointer's eases keep the full frame rate; the deck's own motion takes its own pace.
    const int interval = milliseconds(easing ? DeckMoving::frameInterval : moving_.drawInterval());
    if (isVisible() && moving) {
        if (!frames_.isActive() || frames_.interval() != interval)
            frames_.start(interval);
    } else {
        frames_.stop();
    }
    // The frame clock refreshes the clock as well: its own timer waits while frames come as often.
    const int refresh = milliseconds(DeckClock::refreshPeriod(takeStart(state_)));
    if (!isVisible() || (frames_.isActive() && frames_.interval() <= refresh))
        refresh_.stop();
    else if (!refresh_.isActive() || refresh_.interval() != refresh)
        refresh_.start(refresh);
}

void DeckRing::frame() {
    // On virtual time the Qt timer goes on ticking while time stands: a frame for a moment already
    // drawn would only step the motion by nothing and push the trail.
    const double now = clock_.monotonicSeconds();
    if (now <= lastFrame_)
        return;
    lastFrame_ = now;
    showMoving(true);
    // The press area moves with the clock's reading, a digit's roll and the pointer's eases; the
    // frame after a roll or an ease has ended shows where it ended.
    if (clockReading() != shownClock_ || rollShown_ || roll_.rolling(now) || press_->easeShown())
        refreshPress();
    scheduleFrames();
}

void DeckRing::showMoving(bool step) {
    const double now = clock_.monotonicSeconds();
    const double turns = step ? moving_.advanceFrame(now) : moving_.motion().turns();
    double takeSeconds = 0;
    if (const auto since = takeStart(state_))
        takeSeconds = std::chrono::duration<double>(clock_.now() - *since).count();
    const std::span<const float> history =
        DeckStateDisplay::isArmDown(state_) ? std::span<const float>(history_) : std::span<const float>();
    const DeckMotion& motion = moving_.motion();
    update(layers_.setMoving(DeckMovingFrame{
        DeckCanvasFrame{state_, history, &motion, pose_, reduceMotion(), takeSeconds, now - sweepStart_},
        turns, takeNumber_, motion.arm()}));
    if (step) {
        moving_.frameDrawn();
        scheduleFrames();
    }
}

void DeckRing::refreshPress() {
    // A still picture shows its digits at once: no later frame would finish their roll. Nor do
    // digits never yet shown roll in.
    if (pose_ || !painted_)
        roll_ = DeckClockRoll();
    const double now = clock_.monotonicSeconds();
    const DeckClock clock = clockFace();
    shownClock_ = reading(clock);
    roll_.show(clock.digits, now);
    press_->refresh();
    rollShown_ = roll_.rolling(now);
    if (roll_.rolling(now) && !frames_.isActive())
        scheduleFrames();
}

QString DeckRing::clockReading() const {
    return reading(clockFace());
}

DeckClock DeckRing::clockFace() const {
    const double size = DeckPress::clockSize(DeckGeometry::of(deckBox(QSizeF(this->size())).size()).size);
    std::optional<double> position;
    if (const auto* playing = std::get_if<DeckState::Playing>(&state_.value))
        position = playing->position;
    return DeckClock::of(takeStart(state_), position, size, DeckStateDisplay::isArmDown(state_),
                         clock_.now());
}

DeckPressFrame DeckRing::pressFrame(double hover) const {
    const DeckGeometry g = DeckGeometry::of(deckBox(QSizeF(size())).size());
    return DeckPressFrame{state_, levels_, g.size, hover, clockFace(), &roll_, clock_.monotonicSeconds()};
}

void DeckRing::resizeEvent(QResizeEvent*) {
    placePressArea();
    layers_.setArea(QSizeF(size()), devicePixelRatioF());
    // Drawn on other threads while the window lays out and paints what lies beneath the deck.
    layers_.prepare();
    showMoving(false);
    update();
}

void DeckRing::placePressArea() {
    const QRectF box = deckBox(QSizeF(size()));
    const DeckGeometry g = DeckGeometry::of(box.size());
    const double side = DeckPress::side(g.size);
    const QPointF centre = box.topLeft() + g.centre();
    press_->setGeometry(QRectF(centre - QPointF(side / 2, side / 2), QSizeF(side, side)).toAlignedRect());
}

void DeckRing::paintEvent(QPaintEvent* event) {
    // A screen of another scale: everything is drawn anew for it.
    if (!layers_.setArea(QSizeF(size()), devicePixelRatioF()).isEmpty())
        showMoving(false);
    if (std::optional<QImage> ground = ground_.moved(*this))
        update(layers_.setGround(std::move(*ground)));
    // The clock as it reads now, also where no timer of its own has asked since (a picture taken
    // on a clock of its own). Only a new reading: the roll's own steps come on frames.
    if (clockReading() != shownClock_)
        refreshPress();
    painted_ = true;
    QPainter painter(this);
    layers_.paint(painter, event->region());
}

} // namespace tolvane
