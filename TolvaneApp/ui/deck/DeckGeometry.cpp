#include "ui/deck/DeckGeometry.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tolvane {

DeckGeometry DeckGeometry::of(double width, double height) {
    const double d = std::max(0.0, std::min(height, width / aspect));
    const double rim = d * 0.046;
    DeckGeometry g;
    g.size = d;
    g.centerX = d * 0.5;
    g.centerY = d * 0.5;
    g.platterRadius = d * 0.5 - rim * 0.5 - d * 0.085;
    g.rimWidth = rim;
    g.recordRadius = g.platterRadius - rim * 0.5 - d * 0.022;
    g.labelRadius = d * 0.19 + d * 0.043;
    g.hubRadius = d * 0.19;
    g.pivotX = d * 1.015;
    g.pivotY = d * 0.105;
    g.armLength = d * 0.47;
    return g;
}

double DeckGeometry::armAngle(double amount) const {
    const double toCentre = std::atan2(centerY - pivotY, centerX - pivotX);
    const double distance = std::hypot(centerX - pivotX, centerY - pivotY);
    // The stylus rests just inside the record's edge.
    const double rest = recordRadius - 0.03 * size;
    // The law of cosines in the triangle pivot, centre, stylus; of its two solutions the smaller
    // angle sets the stylus down on the right-hand side of the record.
    const double cosine = std::clamp(
        (distance * distance + armLength * armLength - rest * rest) / (2 * distance * armLength), -1.0, 1.0);
    const double down = toCentre - std::acos(cosine);
    const double up = std::numbers::pi / 2;
    return amount * (down - up) + up;
}

QPointF DeckGeometry::stylus(double amount) const {
    const double angle = armAngle(amount);
    return {pivotX + armLength * std::cos(angle), pivotY + armLength * std::sin(angle)};
}

QRectF deckBox(QSizeF offered) {
    const double d = std::max(0.0, std::min(offered.height(), offered.width() / DeckGeometry::aspect));
    const QSizeF box(d * DeckGeometry::aspect, d);
    return {QPointF((offered.width() - box.width()) / 2, (offered.height() - box.height()) / 2), box};
}

} // namespace tolvane
