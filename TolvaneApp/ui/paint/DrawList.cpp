#include "ui/paint/DrawList.h"

#include "ui/paint/Angles.h"
#include "ui/paint/Blur.h"
#include "ui/paint/TextMetrics.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPen>
#include <QRadialGradient>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <span>

namespace tolvane {
namespace {

using Items = std::span<const DrawList::Item>;

QBrush brushOf(const QColor& colour) {
    return QBrush(colour);
}

QBrush brushOf(const LinearGradient& linear) {
    QLinearGradient gradient(linear.start, linear.end);
    gradient.setStops(linear.stops);
    return QBrush(gradient);
}

QBrush brushOf(const RadialGradient& radial) {
    // Qt's extended radial gradient runs from the focal circle (location 0) to the centre circle.
    QRadialGradient gradient(radial.endCentre, radial.endRadius, radial.startCentre, radial.startRadius);
    gradient.setStops(radial.stops);
    return QBrush(gradient);
}

QBrush brushOf(const ConicGradient& conic) {
    return QBrush(Angles::conicGradient(conic.centre, conic.startDegrees, conic.stops));
}

template <class Variant>
QBrush brushOfAny(const Variant& paint) {
    return std::visit([](const auto& each) { return brushOf(each); }, paint);
}

QPainter::CompositionMode compositionOf(BlendMode mode) {
    switch (mode) {
    case BlendMode::normal:
        return QPainter::CompositionMode_SourceOver;
    case BlendMode::multiply:
        return QPainter::CompositionMode_Multiply;
    case BlendMode::screen:
        return QPainter::CompositionMode_Screen;
    case BlendMode::overlay:
        return QPainter::CompositionMode_Overlay;
    case BlendMode::darken:
        return QPainter::CompositionMode_Darken;
    case BlendMode::lighten:
        return QPainter::CompositionMode_Lighten;
    case BlendMode::colourDodge:
        return QPainter::CompositionMode_ColorDodge;
    case BlendMode::colourBurn:
        return QPainter::CompositionMode_ColorBurn;
    case BlendMode::hardLight:
        return QPainter::CompositionMode_HardLight;
    case BlendMode::softLight:
        return QPainter::CompositionMode_SoftLight;
    case BlendMode::difference:
        return QPainter::CompositionMode_Difference;
    case BlendMode::exclusion:
        return QPainter::CompositionMode_Exclusion;
    case BlendMode::plus:
        return QPainter::CompositionMode_Plus;
    case BlendMode::destinationIn:
        return QPainter::CompositionMode_DestinationIn;
    case BlendMode::destinationOut:
        return QPainter::CompositionMode_DestinationOut;
    case BlendMode::sourceAtop:
        return QPainter::CompositionMode_SourceAtop;
    }
    return QPainter::CompositionMode_SourceOver;
}

QPen penOf(const StrokeStyle& style, const QBrush& brush) {
    QPen pen(brush, style.width, Qt::SolidLine, style.cap, style.join);
    pen.setMiterLimit(style.miterLimit);
    if (!style.dashes.isEmpty() && style.width > 0) {
        // Qt measures dashes in pen widths.
        QList<qreal> pattern;
        for (double length : style.dashes)
            pattern.append(length / style.width);
        pen.setDashPattern(pattern);
        pen.setDashOffset(style.dashPhase / style.width);
    }
    return pen;
}

/** Whether a stroke of `path` has joins: a subpath of two segments or more. */
bool hasJoins(const QPainterPath& path) {
    int segments = 0;
    for (int i = 0; i < path.elementCount(); ++i) {
        const auto type = path.elementAt(i).type;
        if (type == QPainterPath::MoveToElement)
            segments = 0;
        else if (type != QPainterPath::CurveToDataElement && ++segments > 1)
            return true;
    }
    return false;
}

/** A miter reaches out to half the width times the limit; square caps by √2; a path without joins has no
 * miter. */
double strokeMargin(const StrokeStyle& style, bool joins = true) {
    const double reach = joins && style.join == Qt::MiterJoin
                             ? std::max(style.miterLimit, std::numbers::sqrt2)
                             : std::numbers::sqrt2;
    return style.width / 2 * reach + 1;
}

/** Where a text's line box lies in its own frame, and the font and scale that draw it. */
struct TextPlacement {
    TextMetrics metrics;
    double left = 0;
    double baseline = 0;
};

TextPlacement placementOf(const DrawList::Text& text) {
    TextPlacement placed{TextMetrics::of(text.font, text.text)};
    const TextMetrics& metrics = placed.metrics;
    placed.left = text.at.x();
    if (text.anchor == TextAnchor::centre)
        placed.left -= metrics.width / 2;
    else if (text.anchor == TextAnchor::trailing)
        placed.left -= metrics.width;
    // The line box, ascent over descent, is centred on the anchor.
    placed.baseline = text.at.y() + (metrics.ascent - metrics.descent) / 2;
    return placed;
}

/**
    What a text can touch in its own frame: the glyphs' own bounds, which always hold the pixels
    they cover, and a pixel beyond for antialiasing and hinting.
*/
QRectF textBounds(const DrawList::Text& text) {
    const TextPlacement placed = placementOf(text);
    return placed.metrics.ink.translated(placed.left, placed.baseline).adjusted(-2, -2, 2, 2);
}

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
    painter.setOpacity(stroke.opacity);
    painter.setPen(
        penOf(stroke.style, stroke.gradient ? brushOfAny(*stroke.gradient) : QBrush(stroke.colour)));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(stroke.path);
}

void paintItem(QPainter& painter, const DrawList::Lines& lines) {
    painter.setOpacity(lines.opacity);
    painter.setPen(penOf(lines.style, QBrush(lines.colour)));
    painter.setBrush(Qt::NoBrush);
    painter.drawLines(lines.lines.data(), static_cast<int>(lines.lines.size()));
}

void paintItem(QPainter& painter, const DrawList::Text& text) {
    const TextPlacement placed = placementOf(text);
    painter.save();
    painter.setOpacity(1);
    painter.setTransform(text.transform, true);
    painter.translate(placed.left, placed.baseline);
    painter.scale(placed.metrics.exact.scale, placed.metrics.exact.scale);
    painter.setFont(placed.metrics.exact.font);
    painter.setPen(text.colour);
    painter.drawText(QPointF(0, 0), text.text);
    painter.restore();
}

void paintItem(QPainter& painter, const DrawList::Fill& fill) {
    painter.setOpacity(fill.opacity);
    painter.setPen(Qt::NoPen);
    painter.setBrush(brushOfAny(fill.paint));
    if (fill.path.fillRule() == fill.rule) {
        painter.drawPath(fill.path);
        return;
    }
    QPainterPath path = fill.path;
    path.setFillRule(fill.rule);
    painter.drawPath(path);
}

void paintItem(QPainter& painter, const DrawList::Image& image) {
    if (image.image.isNull())
        return;
    painter.save();
    painter.setOpacity(image.opacity);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setTransform(image.transform, true);
    painter.drawImage(QRectF(QPointF(), image.image.deviceIndependentSize()), image.image);
    painter.restore();
}

/** The index of the EndLayer that closes the layer opened at `open`; the list's end when none. */
std::size_t layerClose(Items items, std::size_t open) {
    int depth = 0;
    for (std::size_t i = open; i < items.size(); ++i) {
        if (std::holds_alternative<DrawList::BeginLayer>(items[i]))
            ++depth;
        else if (std::holds_alternative<DrawList::EndLayer>(items[i]) && --depth == 0)
            return i;
    }
    return items.size();
}

/**
    How closely bounds hold an item: loosely for the pictures of layers, whose size must not move
    what they blur, or tightly for what a change repaints.
*/
enum class Fit { loose, tight };

QRectF boundsOf(Items items, Fit fit);

/** A rectangle that holds everything an item can touch; generous where exactness costs. */
QRectF boundsOfItem(Items items, std::size_t& i, Fit fit) {
    const bool tight = fit == Fit::tight;
    return std::visit(
        [&](const auto& item) -> QRectF {
            using Item = std::decay_t<decltype(item)>;
            if constexpr (std::is_same_v<Item, DrawList::Box>) {
                return item.rect;
            } else if constexpr (std::is_same_v<Item, DrawList::Stroke>) {
                const double margin = strokeMargin(item.style, !tight || hasJoins(item.path));
                return item.path.controlPointRect().adjusted(-margin, -margin, margin, margin);
            } else if constexpr (std::is_same_v<Item, DrawList::Lines>) {
                QRectF bounds;
                for (const QLineF& line : item.lines)
                    bounds |= QRectF(line.p1(), line.p2()).normalized();
                const double margin = strokeMargin(item.style, !tight);
                return bounds.adjusted(-margin, -margin, margin, margin);
            } else if constexpr (std::is_same_v<Item, DrawList::Text>) {
                if (tight)
                    return item.transform.mapRect(textBounds(item));
                const TextPlacement placed = placementOf(item);
                const TextMetrics& metrics = placed.metrics;
                // Glyphs may overhang their advance by a little; a font size on each side holds them.
                const double margin = item.font.size;
                const QRectF box(placed.left - margin, placed.baseline - metrics.ascent - margin,
                                 metrics.width + 2 * margin, metrics.ascent + metrics.descent + 2 * margin);
                return item.transform.mapRect(box);
            } else if constexpr (std::is_same_v<Item, DrawList::Fill>) {
                return item.path.controlPointRect().adjusted(-1, -1, 1, 1);
            } else if constexpr (std::is_same_v<Item, DrawList::Image>) {
                return item.transform.mapRect(QRectF(QPointF(), item.image.deviceIndependentSize()));
            } else if constexpr (std::is_same_v<Item, DrawList::BeginLayer>) {
                const std::size_t close = layerClose(items, i);
                QRectF bounds = boundsOf(items.subspan(i + 1, close - std::min(close, i + 1)), fit);
                i = close;
                if (item.shadow && !bounds.isEmpty()) {
                    const double spread = Blur::spread(item.shadow->blur);
                    bounds |=
                        bounds.translated(item.shadow->offset).adjusted(-spread, -spread, spread, spread);
                }
                return bounds;
            } else {
                return {};
            }
        },
        items[i]);
}

QRectF boundsOf(Items items, Fit fit) {
    QRectF bounds;
    for (std::size_t i = 0; i < items.size(); ++i)
        bounds |= boundsOfItem(items, i, fit);
    return bounds;
}

void paintRange(QPainter& painter, Items items);

/** How far a transform stretches lengths, on average over the two axes. */
double lengthScale(const QTransform& transform) {
    return std::sqrt(std::abs(transform.determinant()));
}

/** Above this many pixels a side a layer is cut down to what its clip lets through. */
constexpr double largestLayer = 16384;

void paintLayer(QPainter& painter, const DrawList::BeginLayer& layer, Items contents) {
    const QRectF bounds = boundsOf(contents, Fit::loose);
    if (bounds.isEmpty() || layer.opacity <= 0)
        return;
    // Everything happens in the device's own pixels, so the layer lands on them exactly.
    const QTransform toPixels = painter.deviceTransform();
    const double scale = lengthScale(toPixels);
    double spread = 0;
    QPointF offset;
    if (layer.shadow) {
        spread = Blur::spread(layer.shadow->blur * scale);
        offset = toPixels.map(layer.shadow->offset) - toPixels.map(QPointF());
    }
    QRectF area = toPixels.mapRect(bounds).adjusted(-spread, -spread, spread, spread);
    if (painter.hasClipping()) {
        // What the shadow throws into view comes from up to its offset and spread beyond.
        const double reach = spread + std::max(std::abs(offset.x()), std::abs(offset.y()));
        area &= toPixels.mapRect(painter.clipBoundingRect()).adjusted(-reach, -reach, reach, reach);
    }
    area &= QRectF(area.topLeft(), QSizeF(largestLayer, largestLayer));
    const QRect pixels = area.toAlignedRect();
    if (pixels.isEmpty())
        return;

    QImage picture(pixels.size(), QImage::Format_ARGB32_Premultiplied);
    if (picture.isNull())
        return;
    picture.fill(Qt::transparent);
    {
        QPainter inner(&picture);
        inner.setRenderHint(QPainter::Antialiasing);
        inner.setRenderHint(QPainter::TextAntialiasing);
        inner.setTransform(toPixels * QTransform::fromTranslate(-pixels.left(), -pixels.top()));
        paintRange(inner, contents);
    }

    painter.save();
    painter.resetTransform();
    // Without a transform of its own the painter still scales by the device pixel ratio.
    painter.setTransform(painter.deviceTransform().inverted());
    painter.setCompositionMode(compositionOf(layer.blend));
    painter.setOpacity(layer.opacity);
    if (layer.shadow && layer.shadow->colour.alpha() > 0)
        painter.drawImage(QPointF(pixels.topLeft()) + offset,
                          Blur::shadowOf(picture, layer.shadow->colour, layer.shadow->blur / 2 * scale));
    painter.drawImage(pixels.topLeft(), picture);
    painter.restore();
}

void paintRange(QPainter& painter, Items items) {
    int clips = 0;
    for (std::size_t i = 0; i < items.size(); ++i) {
        const DrawList::Item& item = items[i];
        if (const auto* layer = std::get_if<DrawList::BeginLayer>(&item)) {
            const std::size_t close = layerClose(items, i);
            paintLayer(painter, *layer, items.subspan(i + 1, close - (i + 1)));
            i = close;
        } else if (const auto* clip = std::get_if<DrawList::BeginClip>(&item)) {
            painter.save();
            QPainterPath path = clip->path;
            path.setFillRule(clip->rule);
            painter.setClipPath(path, Qt::IntersectClip);
            ++clips;
        } else if (std::holds_alternative<DrawList::EndClip>(item)) {
            if (clips > 0) {
                painter.restore();
                --clips;
            }
        } else if (!std::holds_alternative<DrawList::EndLayer>(item)) {
            std::visit(
                [&](const auto& each) {
                    using Each = std::decay_t<decltype(each)>;
                    if constexpr (!std::is_same_v<Each, DrawList::BeginLayer> &&
                                  !std::is_same_v<Each, DrawList::BeginClip> &&
                                  !std::is_same_v<Each, DrawList::EndClip> &&
                                  !std::is_same_v<Each, DrawList::EndLayer>)
                        paintItem(painter, each);
                },
                item);
        }
    }
    for (; clips > 0; --clips)
        painter.restore();
}

/** Whether item `i` stands in a layer of `items`: such an item's change reaches the whole layer. */
bool inLayer(Items items, std::size_t i) {
    int depth = 0;
    for (std::size_t k = 0; k <= i && k < items.size(); ++k) {
        if (std::holds_alternative<DrawList::BeginLayer>(items[k]))
            ++depth;
        else if (std::holds_alternative<DrawList::EndLayer>(items[k]) && depth > 0)
            --depth;
    }
    return depth > 0 || std::holds_alternative<DrawList::EndLayer>(items[i]);
}

/** What the clips around item `i` let through; everything when none does. */
QRectF clipAround(Items items, std::size_t i) {
    std::vector<QRectF> open;
    for (std::size_t k = 0; k < i; ++k) {
        if (const auto* clip = std::get_if<DrawList::BeginClip>(&items[k]))
            open.push_back(
                (open.empty() ? clip->path.controlPointRect() : open.back() & clip->path.controlPointRect())
                    .adjusted(-1, -1, 1, 1));
        else if (std::holds_alternative<DrawList::EndClip>(items[k]) && !open.empty())
            open.pop_back();
    }
    return open.empty() ? QRectF(-1e9, -1e9, 2e9, 2e9) : open.back();
}

/** The pixels an item touches alone, for a change; a clip's own area is what it may uncover. */
QRectF changedBounds(Items items, std::size_t i) {
    if (const auto* clip = std::get_if<DrawList::BeginClip>(&items[i]))
        return clip->path.controlPointRect().adjusted(-1, -1, 1, 1);
    std::size_t at = i;
    return boundsOfItem(items, at, Fit::tight);
}

} // namespace

QRectF DrawList::bounds() const {
    return boundsOf(items, Fit::tight);
}

QRegion DrawList::changes(const DrawList& before, const DrawList& after, const QTransform& transform) {
    const Items old(before.items);
    const Items now(after.items);
    // Alike at the start and at the end: an item put in or taken out between (a digit that starts
    // to roll) leaves the items after it as they were.
    std::size_t head = 0;
    while (head < old.size() && head < now.size() && old[head] == now[head])
        ++head;
    std::size_t tail = 0;
    while (tail < old.size() - head && tail < now.size() - head &&
           old[old.size() - 1 - tail] == now[now.size() - 1 - tail])
        ++tail;
    QRegion changed;
    bool layers = false;
    const auto add = [&](Items items, std::size_t i) {
        if (inLayer(items, i))
            layers = true;
        else
            changed += transform.mapRect(changedBounds(items, i) & clipAround(items, i)).toAlignedRect();
    };
    for (std::size_t i = head; i < old.size() - tail; ++i)
        add(old, i);
    for (std::size_t i = head; i < now.size() - tail; ++i)
        add(now, i);
    if (layers) {
        changed += transform.mapRect(before.bounds()).toAlignedRect();
        changed += transform.mapRect(after.bounds()).toAlignedRect();
    }
    return changed;
}

DrawList DrawList::within(const QRegion& region, const QTransform& transform) const {
    const Items all(items);
    DrawList kept;
    for (std::size_t i = 0; i < all.size(); ++i) {
        const Item& item = all[i];
        if (std::holds_alternative<BeginLayer>(item)) {
            // A layer is drawn whole or not at all.
            std::size_t close = i;
            const QRectF bounds = boundsOfItem(all, close, Fit::tight);
            if (region.intersects(transform.mapRect(bounds).toAlignedRect()))
                kept.items.insert(kept.items.end(), all.begin() + static_cast<std::ptrdiff_t>(i),
                                  all.begin() + static_cast<std::ptrdiff_t>(std::min(close + 1, all.size())));
            i = close;
        } else if (std::holds_alternative<BeginClip>(item) || std::holds_alternative<EndClip>(item) ||
                   std::holds_alternative<EndLayer>(item)) {
            kept.items.push_back(item);
        } else {
            std::size_t at = i;
            if (region.intersects(transform.mapRect(boundsOfItem(all, at, Fit::tight)).toAlignedRect()))
                kept.items.push_back(item);
        }
    }
    return kept;
}

void DrawList::paint(QPainter& painter) const {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    paintRange(painter, items);
    painter.restore();
}

} // namespace tolvane
