/*
 * Fades a widget in along the guide's stage spring. The animation's progress is mapped onto the
 * spring's time span and clamped, and the result becomes a custom easing curve for an opacity
 * animation on a temporary effect. The effect is removed again once the animation finishes.
 */
#include "ui/guide/StageSpring.h"

#include "ui/guide/GuideFlow.h"
#include "ui/paint/Spring.h"

#include <QEasingCurve>
#include <QGraphicsOpacityEffect>
#include <QPointer>
#include <QPropertyAnimation>
#include <QWidget>

#include <algorithm>

namespace tolvane {
namespace {

qreal springCurve(qreal progress) {
    // Progress 0 to 1 covers 0 to 0.6 seconds of the spring; the clamp keeps the opacity within 0
    // to 1 even where the spring passes its rest.
    return std::clamp(StageSpring::position(progress * StageSpring::seconds), 0.0, 1.0);
}

} // namespace

double StageSpring::position(double time) {
    return springPosition(GuideFlow::stageSpringResponse, GuideFlow::stageSpringDamping, time);
}

void StageSpring::fadeIn(QWidget* widget) {
    auto* effect = new QGraphicsOpacityEffect(widget);
    effect->setOpacity(0);
    widget->setGraphicsEffect(effect);
    auto* animation = new QPropertyAnimation(effect, "opacity", widget);
    animation->setDuration(static_cast<int>(seconds * 1000));
    animation->setStartValue(0.0);
    animation->setEndValue(1.0);
    QEasingCurve curve;
    curve.setCustomType(springCurve);
    animation->setEasingCurve(curve);
    // Drawing through the effect costs a layer on every repaint: only while it moves.
    QObject::connect(animation, &QAbstractAnimation::finished, widget, [target = QPointer<QWidget>(widget)] {
        if (target)
            target->setGraphicsEffect(nullptr);
    });
    // DeleteWhenStopped frees the animation when it ends; setting a null effect deletes the
    // opacity effect the widget owned.
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

} // namespace tolvane
