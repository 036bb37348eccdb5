#include "ui/paint/DrawList.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPen>

namespace tolvane {
namespace {

void paintItem(QPainter& painter, const DrawList::Box& box) {
    painter.setOpacity(box.opacity);
    painter.setPen(Qt::NoPen);
    painter.setBrush(box.colour);
    if (box.radius > 0)
        painter.drawRoundedRect(box.rect, box.radius, box.radius);
    else
        painter.drawRect(box.rect);
}

void paintItem(QPainter& painter, const DrawList::Stroke& stroke) {
    QPen pen(stroke.colour, stroke.style.width, Qt::SolidLine, stroke.style.cap, stroke.style.join);
    pen.setMiterLimit(stroke.style.miterLimit);
    if (!stroke.style.dashes.isEmpty() && stroke.style.width > 0) {
        // Qt measures dashes in pen widths.
        QList<qreal> pattern;
        for (double length : stroke.style.dashes)
            pattern.append(length / stroke.style.width);
        pen.setDashPattern(pattern);
        pen.setDashOffset(stroke.style.dashPhase / stroke.style.width);
    }
    painter.setOpacity(stroke.opacity);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(stroke.path);
}

void paintItem(QPainter& painter, const DrawList::Text& text) {
    const auto [font, scale] = Fonts::exact(text.font);
    const QFontMetricsF metrics(font);
    const double width = metrics.horizontalAdvance(text.text) * scale;
    double left = text.at.x();
    if (text.anchor == TextAnchor::centre)
        left -= width / 2;
    else if (text.anchor == TextAnchor::trailing)
        left -= width;
    // The line box, ascent over descent, is centred on the anchor.
    const double baseline = text.at.y() + (metrics.ascent() - metrics.descent()) * scale / 2;
    painter.save();
    painter.setOpacity(1);
    painter.translate(left, baseline);
    painter.scale(scale, scale);
    painter.setFont(font);
    painter.setPen(text.colour);
    painter.drawText(QPointF(0, 0), text.text);
    painter.restore();
}

} // namespace

void DrawList::paint(QPainter& painter) const {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    for (const Item& item : items)
        std::visit([&](const auto& each) { paintItem(painter, each); }, item);
    painter.restore();
}

} // namespace tolvane
