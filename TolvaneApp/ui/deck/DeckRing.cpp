#include "ui/deck/DeckRing.h"

#include "ui/deck/DeckBaseDrawing.h"
#include "ui/deck/DeckGeometry.h"
#include "ui/deck/DeckLights.h"
#include "ui/deck/DeckMovingDrawing.h"
#include "ui/deck/DeckPress.h"
#include "ui/deck/DeckPressArea.h"
#include "ui/deck/DeckStateDisplay.h"

#include "support/Clock.h"

#include <QPainter>

#include <chrono>
#include <memory>

namespace tolvane {
namespace {

/** The moving layer's frame interval in whole milliseconds, rounded up: never above its frame rate. */
constexpr int frameMilliseconds = static_cast<int>(DeckMoving::frameInterval * 1000) + 1;

std::optional<SystemTime> takeStart(const DeckState& state) {
    if (const auto* recording = std::get_if<DeckState::Recording>(&state.value))
        return recording->since;
    return std::nullopt;
}

/** One of the deck's cached pictures: its key, its size, and how to draw it on any thread. */
struct Picture {
    QString key;
    QSizeF size;
    PictureCache::Draw draw;
};

Picture basePicture(QSizeF box) {
    return {QStringLiteral("base"), box,
            [](QPainter& p, QSizeF area) { DeckBaseDrawing::draw(DeckGeometry::of(area)).paint(p); }};
}

// Both turning pictures hold only what they show: turning fewer pixels makes the frame cheaper.
Picture labelPicture(const DeckGeometry& g, int takeNumber) {
    const QRectF area = DeckMovingDrawing::labelBounds(g);
    return {QStringLiteral("take ") + QString::number(takeNumber), area.size(),
            [g, area, takeNumber](QPainter& p, QSizeF) {
                p.translate(-area.topLeft());
                DeckMovingDrawing::labelBand(g, takeNumber).paint(p);
            }};
}

Picture armPicture(const DeckGeometry& g, bool lit) {
    const QRectF area = DeckMovingDrawing::armBounds(g);
    return {lit ? QStringLiteral("arm lit") : QStringLiteral("arm"), area.size(),
            [g, area, lit](QPainter& p, QSizeF) {
                p.translate(-area.topLeft());
                DeckMovingDrawing::arm(g, lit).paint(p);
            }};
}

const QImage& imageOf(PictureCache& cache, const Picture& picture, double scale) {
    return cache.image(picture.key, picture.size, scale, picture.draw);
}

void prepare(PictureCache& cache, Picture picture, double scale) {
    cache.prepare(picture.key, picture.size, scale, std::move(picture.draw));
}

} // namespace

DeckRing::DeckRing(const Clock& clock, QWidget* parent)
    : QWidget(parent), clock_(clock), moving_(std::make_shared<DeckMotion>(), clock),
      sweepStart_(clock.monotonicSeconds()), lastFrame_(clock.monotonicSeconds()),
      press_(new DeckPressArea(*this)) {
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    frames_.setTimerType(Qt::PreciseTimer);
    frames_.setInterval(frameMilliseconds);
    connect(&frames_, &QTimer::timeout, this, [this] { frame(); });
    refresh_.setTimerType(Qt::PreciseTimer);
    connect(&refresh_, &QTimer::timeout, this, [this] { repaintSoon(); });
    moving_.setInputs(state_, pose_, reduceMotion());
    press_->refreshTexts();
    changed();
}

DeckRing::~DeckRing() = default;

void DeckRing::setLevels(const MeterLevels& levels) {
    if (levels == levels_)
        return;
    levels_ = levels;
    repaintSoon();
}

void DeckRing::setState(const DeckState& state) {
    if (state == state_)
        return;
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
    if (DeckStateDisplay::isArmDown(state_))
        repaintSoon();
}

void DeckRing::setTakeNumber(int number) {
    if (number == takeNumber_)
        return;
    takeNumber_ = number;
    update();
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

void DeckRing::changed() {
    moving_.setInputs(state_, pose_, reduceMotion());
    const int refresh = static_cast<int>(DeckClock::refreshPeriod(takeStart(state_)) * 1000);
    if (isVisible() && (!refresh_.isActive() || refresh_.interval() != refresh))
        refresh_.start(refresh);
    scheduleFrames();
    // The playing position moves 30 times a second; with the frame clock running it waits for a frame.
    repaintSoon();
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
    const bool moving = !moving_.paused() || roll_.rolling(clock_.monotonicSeconds()) || press_->easing();
    const bool wanted = isVisible() && moving;
    if (wanted && !frames_.isActive())
        frames_.start();
    else if (!wanted)
        frames_.stop();
}

void DeckRing::repaintSoon() {
    // A running frame clock paints within a frame anyway: values that change faster (levels
    // and history come 30 times a second) ride on its frames.
    if (!frames_.isActive())
        update();
}

void DeckRing::frame() {
    // On virtual time the Qt timer goes on ticking while time stands: a frame for a moment already
    // drawn would only step the motion by nothing and push the trail.
    const double now = clock_.monotonicSeconds();
    if (now <= lastFrame_)
        return;
    lastFrame_ = now;
    frameDue_ = true;
    update();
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
    // Drawn on other threads while the window lays out and paints what lies beneath the deck.
    const QRectF box = deckBox(QSizeF(size()));
    const DeckGeometry g = DeckGeometry::of(box.size());
    if (g.size <= 0)
        return;
    const double scale = devicePixelRatioF();
    prepare(base_, basePicture(box.size()), scale);
    prepare(moving_.labelBitmap(), labelPicture(g, takeNumber_), scale);
    prepare(moving_.armBitmap(), armPicture(g, state_.is<DeckState::Recording>()), scale);
}

void DeckRing::placePressArea() {
    const QRectF box = deckBox(QSizeF(size()));
    const DeckGeometry g = DeckGeometry::of(box.size());
    const double side = DeckPress::side(g.size);
    const QPointF centre = box.topLeft() + g.centre();
    press_->setGeometry(QRectF(centre - QPointF(side / 2, side / 2), QSizeF(side, side)).toAlignedRect());
}

void DeckRing::paintEvent(QPaintEvent*) {
    const QRectF box = deckBox(QSizeF(size()));
    const DeckGeometry g = DeckGeometry::of(box.size());
    if (g.size <= 0)
        return;
    const double now = clock_.monotonicSeconds();
    const double scale = devicePixelRatioF();
    QPainter painter(this);
    painter.translate(box.topLeft());
    painter.setRenderHint(QPainter::SmoothPixmapTransform);

    painter.drawImage(QRectF(QPointF(), box.size()), imageOf(base_, basePicture(box.size()), scale));
    DeckLights::draw(g, levels_).paint(painter);

    // Motion steps on frames of the frame clock; a paint in between (new levels) shows it as it is.
    const double turns = frameDue_ || moving_.paused() ? moving_.advanceFrame(now) : moving_.motion().turns();
    frameDue_ = false;
    const DeckMotion& motion = moving_.motion();

    DrawList moving;
    const QRectF labelArea = DeckMovingDrawing::labelBounds(g);
    const QImage& label = imageOf(moving_.labelBitmap(), labelPicture(g, takeNumber_), scale);
    QTransform turn;
    turn.translate(g.centerX, g.centerY)
        .rotate(turns * 360)
        .translate(-g.centerX, -g.centerY)
        .translate(labelArea.left(), labelArea.top());
    moving.items.push_back(DrawList::Image{label, turn});
    double takeSeconds = 0;
    if (const auto since = takeStart(state_))
        takeSeconds = std::chrono::duration<double>(clock_.now() - *since).count();
    const std::span<const float> history =
        DeckStateDisplay::isArmDown(state_) ? std::span<const float>(history_) : std::span<const float>();
    const DrawList canvas = DeckMovingDrawing::canvas(
        g, DeckCanvasFrame{state_, history, &motion, pose_, reduceMotion(), takeSeconds, now - sweepStart_});
    moving.items.insert(moving.items.end(), canvas.items.begin(), canvas.items.end());
    const bool lit = state_.is<DeckState::Recording>();
    const QRectF armArea = DeckMovingDrawing::armBounds(g);
    const QImage& arm = imageOf(moving_.armBitmap(), armPicture(g, lit), scale);
    QTransform swing;
    swing.translate(g.pivotX, g.pivotY)
        .rotate(DeckMovingDrawing::armTurnDegrees(g, motion.arm()))
        .translate(-g.pivotX, -g.pivotY)
        .translate(armArea.left(), armArea.top());
    moving.items.push_back(DrawList::Image{arm, swing});
    moving.paint(painter);

    // A still picture shows its digits at once: no later frame would finish their roll.
    if (pose_)
        roll_ = DeckClockRoll();
    roll_.show(clockFace().digits, now);
    moving_.frameDrawn();
    scheduleFrames();
}

} // namespace tolvane
