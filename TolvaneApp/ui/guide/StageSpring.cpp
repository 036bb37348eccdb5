#include "ui/guide/StageSpring.h"

#include "ui/guide/GuideFlow.h"

#include <QEasingCurve>
#include <QGraphicsOpacityEffect>
#include <QPointer>
#include <QPropertyAnimation>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tolvane {
namespace {

qreal springCurve(qreal progress) {
    return std::clamp(StageSpring::position(progress * StageSpring::seconds), 0.0, 1.0);
}

} // namespace

double StageSpring::position(double time) {
    // A damped spring whose undamped period is the response.
    const double zeta = GuideFlow::stageSpringDamping;
    const double omega = 2 * std::numbers::pi / GuideFlow::stageSpringResponse;
    const double damped = omega * std::sqrt(1 - zeta * zeta);
    const double decay = std::exp(-zeta * omega * time);
    return 1 - decay * (std::cos(damped * time) + zeta * omega / damped * std::sin(damped * time));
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
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

} // namespace tolvane
