#include "ui/paint/FocusRing.h"

#include "ui/paint/ContinuousRect.h"
#include "ui/style/Palette.h"

#include <algorithm>

namespace tolvane::FocusRing {
namespace {

// The glow spreads about as far again as the gap, and stays faint enough to read text under it.
constexpr double glowBlur = 3;
constexpr double glowOpacity = 0.6;
constexpr double lineOpacity = 0.95;

QPainterPath outline(const QRectF& ring, double radius) {
    // A round control keeps a round ring: continuous corners would square it off.
    if (2 * radius < std::min(ring.width(), ring.height()))
        return continuousRoundedRect(ring, radius);
    QPainterPath round;
    round.addRoundedRect(ring, radius, radius);
    return round;
}

} // namespace

DrawList draw(const QRectF& control, double radius) {
    const QRectF ring = control.adjusted(-gap, -gap, gap, gap);
    const double ringRadius = std::max(0.0, radius) + gap;
    StrokeStyle style;
    style.width = lineWidth;
    style.join = Qt::RoundJoin;
    QColor glow = Palette::lime();
    glow.setAlphaF(static_cast<float>(glowOpacity));
    DrawList list;
    list.items.push_back(DrawList::BeginLayer{lineOpacity, BlendMode::normal, Shadow{glow, glowBlur, {}}});
    list.items.push_back(DrawList::Stroke{outline(ring, ringRadius), style, Palette::lime()});
    list.items.push_back(DrawList::EndLayer{});
    return list;
}

void paint(QPainter& painter, const QRectF& control, double radius) {
    draw(control, radius).paint(painter);
}

} // namespace tolvane::FocusRing
