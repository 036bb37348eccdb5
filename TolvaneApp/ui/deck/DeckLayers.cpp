#include "ui/deck/DeckLayers.h"

#include "ui/deck/DeckBaseDrawing.h"

#include <QPainter>
#include <QPainterPathStroker>

#include <algorithm>
#include <cmath>

namespace tolvane {
namespace {

/**
    The ring between `inner` and `outer` about `centre` as a few bands of whole pixels, each the
    outer circle's reach over its rows less the inner circle's reach over all of them. The bands
    are cut so that no corner of one reaches out to `clear` (what lies around the ring stays out)
    nor in to `keepOut` (what lies inside it, the press area's texts). Radii in pixels.
*/
QRegion ringRegion(QPointF centre, double inner, double outer, double clear, double keepOut) {
    // Between the near and the far row of a band, y² may grow by this much before a corner
    // reaches beyond `clear`, or before the hole's corner reaches in to `keepOut`.
    const double outward = std::max(clear * clear - outer * outer, 1.0);
    const double inward = std::max(inner * inner - keepOut * keepOut, 1.0);
    std::vector<std::pair<double, double>> bands; // nearest and farthest |y| from the centre
    for (double far = outer; far > 0;) {
        const double step = far > inner ? outward : std::min(outward, inward);
        double near = std::sqrt(std::max(far * far - step, 0.0));
        if (far > inner && near < inner)
            near = inner;
        near = std::max(std::min(near, far - 2), 0.0);
        bands.emplace_back(near, far);
        far = near;
    }
    QRegion ring;
    for (const auto& [near, far] : bands) {
        const double half = std::sqrt(std::max(outer * outer - near * near, 0.0));
        const int left = static_cast<int>(std::floor(centre.x() - half));
        const int right = static_cast<int>(std::ceil(centre.x() + half));
        const double hole = far < inner ? std::sqrt(inner * inner - far * far) : 0;
        const int holeLeft = static_cast<int>(std::ceil(centre.x() - hole));
        const int holeRight = static_cast<int>(std::floor(centre.x() + hole));
        for (const int sign : {-1, 1}) {
            const double a = centre.y() + sign * near;
            const double b = centre.y() + sign * far;
            const int top = static_cast<int>(std::floor(std::min(a, b)));
            const int bottom = static_cast<int>(std::ceil(std::max(a, b)));
            if (holeRight > holeLeft) {
                ring += QRect(left, top, holeLeft - left, bottom - top);
                ring += QRect(holeRight, top, right - holeRight, bottom - top);
            } else {
                ring += QRect(left, top, right - left, bottom - top);
            }
        }
    }
    return ring;
}

/** The pixels a stroke can touch, from the deck's box at `offset` in the widget. */
QRect strokeArea(const DrawList::Stroke& stroke, QPointF offset) {
    QPainterPathStroker stroker;
    stroker.setWidth(stroke.style.width);
    stroker.setCapStyle(stroke.style.cap);
    stroker.setJoinStyle(stroke.style.join);
    stroker.setMiterLimit(stroke.style.miterLimit);
    // Antialiasing reaches a pixel beyond the outline.
    return stroker.createStroke(stroke.path)
        .boundingRect()
        .translated(offset)
        .adjusted(-1, -1, 1, 1)
        .toAlignedRect();
}

/** The nearest and farthest a rectangle's points lie from `centre`. */
std::pair<double, double> reachOf(const QRect& rect, QPointF centre) {
    const double left = rect.left() - centre.x(), right = rect.right() + 1 - centre.x();
    const double top = rect.top() - centre.y(), bottom = rect.bottom() + 1 - centre.y();
    const double nearX = left > 0 ? left : right < 0 ? -right : 0;
    const double nearY = top > 0 ? top : bottom < 0 ? -bottom : 0;
    const double farX = std::max(std::abs(left), std::abs(right));
    const double farY = std::max(std::abs(top), std::abs(bottom));
    return {std::hypot(nearX, nearY), std::hypot(farX, farY)};
}

} // namespace

bool DeckLayers::Ring::touches(const QRegion& region) const {
    for (const QRect& rect : region) {
        const auto [nearest, farthest] = reachOf(rect, centre);
        if (nearest <= outer && farthest >= inner)
            return true;
    }
    return false;
}

namespace {

/** `turns` of the platter about its centre, for a picture whose top-left corner lies at `corner`. */
QTransform turned(const DeckGeometry& g, double turns, QPointF corner) {
    QTransform turn;
    turn.translate(g.centerX, g.centerY)
        .rotate(turns * 360)
        .translate(-g.centerX, -g.centerY)
        .translate(corner.x(), corner.y());
    return turn;
}

/** The arm's swing to `amount` about its pivot, for its picture with its top-left corner at `corner`. */
QTransform swung(const DeckGeometry& g, double amount, QPointF corner) {
    QTransform swing;
    swing.translate(g.pivotX, g.pivotY)
        .rotate(DeckMovingDrawing::armTurnDegrees(g, amount))
        .translate(-g.pivotX, -g.pivotY)
        .translate(corner.x(), corner.y());
    return swing;
}

QString sizeKey(QSizeF size, double scale) {
    return QStringLiteral(" %1x%2 @%3")
        .arg(size.width(), 0, 'g', 17)
        .arg(size.height(), 0, 'g', 17)
        .arg(scale, 0, 'g', 17);
}

PictureCache::Draw baseDrawing() {
    return [](QPainter& p, QSizeF area) { DeckBaseDrawing::draw(DeckGeometry::of(area)).paint(p); };
}

// Both turning pictures hold only what they show: turning fewer pixels makes the frame cheaper.
PictureCache::Draw labelDrawing(const DeckGeometry& g, int takeNumber) {
    const QRectF area = DeckMovingDrawing::labelBounds(g);
    return [g, area, takeNumber](QPainter& p, QSizeF) {
        p.translate(-area.topLeft());
        DeckMovingDrawing::labelBand(g, takeNumber).paint(p);
    };
}

PictureCache::Draw armDrawing(const DeckGeometry& g, bool lit) {
    const QRectF area = DeckMovingDrawing::armBounds(g);
    return [g, area, lit](QPainter& p, QSizeF) {
        p.translate(-area.topLeft());
        DeckMovingDrawing::arm(g, lit).paint(p);
    };
}

QString labelKey(int takeNumber) {
    return QStringLiteral("take ") + QString::number(takeNumber);
}

QString armKey(bool lit) {
    return lit ? QStringLiteral("arm lit") : QStringLiteral("arm");
}

/** A picture drawn on its own, turned by `transform` from the deck's box, resampled smoothly. */
void drawTurned(QPainter& painter, QPointF box, const QImage& picture, const QTransform& transform) {
    painter.translate(box);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setTransform(transform, true);
    painter.drawImage(QRectF(QPointF(), picture.deviceIndependentSize()), picture);
}

} // namespace

QRect DeckLayers::inWidget(const QRectF& rect) const {
    return rect.translated(box_.topLeft()).toAlignedRect();
}

QRegion DeckLayers::setArea(QSizeF size, double scale) {
    if (size == size_ && scale == scale_)
        return {};
    size_ = size;
    scale_ = scale;
    box_ = deckBox(size);
    geometry_ = DeckGeometry::of(box_.size());
    const DeckGeometry& g = geometry_;
    arcs_.clear();
    lightAreas_.clear();
    ticks_.clear();
    labelRing_ = grooveRing_ = Ring();
    labelRegion_ = grooveRegion_ = turning_ = QRegion();
    if (g.size > 0) {
        arcs_ = DeckLights::arcs(g);
        DeckLight wide;
        wide.lit = true;
        for (const QPainterPath& arc : arcs_)
            lightAreas_.push_back(strokeArea(DeckLights::stroke(g, arc, wide), box_.topLeft()));
        ticks_ = DeckMovingDrawing::tickPaths(g);
        const QPointF centre = box_.topLeft() + g.centre();
        // Nothing of the ring reaches the lights, nor the press area's texts inside it.
        const double clear = g.platterRadius - g.rimWidth / 2 - 2;
        const double keepOut = g.size * 0.15;
        labelRing_ = {centre, g.hubRadius - 2, g.labelRadius + 2};
        labelRegion_ = ringRegion(centre, labelRing_.inner, labelRing_.outer, clear, keepOut);
        const auto [inner, outer] = DeckMovingDrawing::grooveRadii(g);
        grooveRing_ = {centre, inner - 2, outer + 2};
        grooveRegion_ = ringRegion(centre, grooveRing_.inner, grooveRing_.outer, clear, keepOut);
        turning_ = ringRegion(centre, g.hubRadius - 2, outer + 2, clear, keepOut);
    }
    lights_ = DeckLights::all(levels_);
    // The moving layer's lists belong to the old size: the next frame repaints all of it.
    moving_ = false;
    placed_ = false;
    faceShown_ = false;
    groove_.clear();
    ring_ = sweep_ = DrawList();
    return QRect(QPoint(), size.toSize());
}

void DeckLayers::prepare() {
    const DeckGeometry& g = geometry_;
    if (g.size <= 0)
        return;
    basePicture_.prepare(QStringLiteral("base"), box_.size(), scale_, baseDrawing());
    labelPicture_.prepare(labelKey(takeNumber_), DeckMovingDrawing::labelBounds(g).size(), scale_,
                          labelDrawing(g, takeNumber_));
    armPicture_.prepare(armKey(lit_), DeckMovingDrawing::armBounds(g).size(), scale_, armDrawing(g, lit_));
}

QRegion DeckLayers::setGround(QImage ground) {
    ground_ = std::move(ground);
    ++grounds_;
    placed_ = false;
    return QRect(QPoint(), size_.toSize());
}

QRegion DeckLayers::setLevels(const MeterLevels& levels) {
    levels_ = levels;
    std::vector<DeckLight> lights = DeckLights::all(levels);
    QRegion changed;
    for (std::size_t i = 0; i < lights.size() && i < lightAreas_.size(); ++i) {
        const bool was = lights_[i].lit || lights_[i].hold;
        if ((lights[i].lit || lights[i].hold) != was)
            changed += lightAreas_[i];
    }
    lights_ = std::move(lights);
    faceShown_ = faceShown_ && changed.isEmpty();
    return changed;
}

QRect DeckLayers::armArea(double amount) const {
    const QRectF area = DeckMovingDrawing::armBounds(geometry_);
    return inWidget(swung(geometry_, amount, area.topLeft()).mapRect(QRectF(QPointF(), area.size())));
}

QRegion DeckLayers::setMoving(const DeckMovingFrame& frame) {
    const DeckGeometry& g = geometry_;
    const DeckCanvasFrame& canvas = frame.canvas;
    const bool lit = canvas.state.is<DeckState::Recording>();
    // The arm comes to its rest or the record ever more slowly, by ever smaller steps: one that
    // moves it by less than a thousandth of a pixel moves nothing to see. So close, it is drawn
    // right there: at rest, a turn too small to see would still blur its picture.
    const double arm = std::abs(frame.arm - std::round(frame.arm)) < 1e-6 ? std::round(frame.arm) : frame.arm;
    const bool swung = !moving_ || lit != lit_ || std::abs(arm - armAmount_) > 1e-6 ||
                       (arm != armAmount_ && arm == std::round(arm));
    std::vector<DrawList::Lines> groove;
    DrawList ring;
    DrawList sweep;
    if (g.size > 0) {
        for (DrawList::Lines& lines : DeckMovingDrawing::groove(g, canvas))
            if (!lines.lines.empty())
                groove.push_back(std::move(lines));
        ring = DeckMovingDrawing::secondsRing(ticks_, canvas);
        if (canvas.state.is<DeckState::Listening>() && !canvas.reduceMotion)
            sweep = DeckMovingDrawing::sweep(g, canvas.sweepSeconds);
    }
    QRegion changed;
    if (g.size > 0) {
        const QTransform toWidget = QTransform::fromTranslate(box_.left(), box_.top());
        const bool turned = !moving_ || frame.turns != turns_ || frame.takeNumber != takeNumber_;
        if (swung) {
            changed += armArea(armAmount_);
            changed += armArea(arm);
        }
        const bool grooved = !moving_ || groove != groove_;
        // The band and the trace turn together: one ring for both keeps the repaint to few rectangles.
        changed += turned && grooved ? turning_ : turned ? labelRegion_ : grooved ? grooveRegion_ : QRegion();
        const QRegion ringChanged = DrawList::changes(ring_, ring, toWidget);
        faceShown_ = faceShown_ && ringChanged.isEmpty();
        changed += ringChanged;
        changed += DrawList::changes(sweep_, sweep, toWidget);
    }
    moving_ = true;
    placed_ = false;
    turns_ = frame.turns;
    takeNumber_ = frame.takeNumber;
    lit_ = lit;
    if (swung)
        armAmount_ = arm;
    groove_ = std::move(groove);
    ring_ = std::move(ring);
    sweep_ = std::move(sweep);
    return changed;
}

void DeckLayers::place() {
    const DeckGeometry& g = geometry_;
    const QString size = sizeKey(size_, scale_);
    base_.place(
        QStringLiteral("base on %1").arg(grounds_) + size, box_, scale_,
        [&](QPainter& p) {
            const QImage& picture =
                basePicture_.image(QStringLiteral("base"), box_.size(), scale_, baseDrawing());
            p.translate(box_.topLeft());
            p.setRenderHint(QPainter::SmoothPixmapTransform);
            p.drawImage(QRectF(QPointF(), box_.size()), picture);
        },
        ground_);

    const QRectF labelArea = DeckMovingDrawing::labelBounds(g);
    const QTransform turn = turned(g, turns_, labelArea.topLeft());
    // All the turned picture, corners too: each row's run of pixels starts where the picture's
    // edge does, which is where the resampling counts from.
    label_.place(labelKey(takeNumber_) + QStringLiteral(" turns ") + QString::number(turns_, 'g', 17) + size,
                 turn.mapRect(QRectF(QPointF(), labelArea.size())).translated(box_.topLeft()), scale_,
                 [&](QPainter& p) {
                     const QImage& picture = labelPicture_.image(labelKey(takeNumber_), labelArea.size(),
                                                                 scale_, labelDrawing(g, takeNumber_));
                     // Transparent where it meets its edge, the picture needs no antialiasing there:
                     // without it each row is one run of pixels, which Qt draws on this thread.
                     p.setRenderHint(QPainter::Antialiasing, false);
                     drawTurned(p, box_.topLeft(), picture, turn);
                 });

    const QRectF armBox = DeckMovingDrawing::armBounds(g);
    arm_.place(armKey(lit_) + QStringLiteral(" at ") + QString::number(armAmount_, 'g', 17) + size,
               QRectF(armArea(armAmount_)), scale_, [&](QPainter& p) {
                   const QImage& picture =
                       armPicture_.image(armKey(lit_), armBox.size(), scale_, armDrawing(g, lit_));
                   p.setRenderHint(QPainter::Antialiasing);
                   drawTurned(p, box_.topLeft(), picture, swung(g, armAmount_, armBox.topLeft()));
               });
}

void DeckLayers::paint(QPainter& painter, const QRegion& region) {
    const DeckGeometry& g = geometry_;
    if (g.size <= 0) {
        PlacedPicture::blit(painter, ground_, QPoint(), scale_, region, true);
        return;
    }
    // Only a change can move a picture: paints for the lights alone build no keys.
    if (!placed_) {
        place();
        placed_ = true;
    }
    if (base_.draws() != baseDraws_ || !face_.built()) {
        face_.build(base_, g, box_.topLeft(), arcs_, lights_, ring_);
        baseDraws_ = base_.draws();
    }
    // The lights and ticks as they stand, once they changed: paints between changes only copy.
    if (!faceShown_) {
        face_.show(lights_, ring_);
        faceShown_ = true;
    }
    // On its ground the face hides all beneath it, and beside it the ground shows alone.
    if (!ground_.isNull())
        PlacedPicture::blit(painter, ground_, QPoint(), scale_, region - base_.area(), true);
    face_.blit(painter, region, !ground_.isNull());

    // The band's picture holds nothing beyond its ring: copying there would blend nothing.
    if (labelRing_.touches(region))
        label_.blit(painter, region & labelRegion_);

    DrawList canvas;
    if (grooveRing_.touches(region))
        canvas.items.assign(groove_.begin(), groove_.end());
    for (const DrawList::Item& arc : sweep_.items)
        if (region.intersects(inWidget(DrawList{{arc}}.bounds())))
            canvas.items.push_back(arc);
    painter.save();
    painter.translate(box_.topLeft());
    canvas.paint(painter);
    painter.restore();

    arm_.blit(painter, region);
}

} // namespace tolvane
