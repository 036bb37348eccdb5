#include "ui/deck/DeckLayers.h"

#include "ui/deck/DeckBaseDrawing.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace tolvane {
namespace {

/** Rows of the bands a ring's region is made of: fewer rectangles, against a few pixels more. */
constexpr int ringBand = 12;

/**
    The ring between `inner` and `outer` about `centre` as bands of whole pixels, each the row's
    reach of the outer circle less what the inner circle covers in the whole band.
*/
QRegion ringRegion(QPointF centre, double inner, double outer) {
    QRegion ring;
    const int top = static_cast<int>(std::floor(centre.y() - outer));
    const int bottom = static_cast<int>(std::ceil(centre.y() + outer));
    for (int y = top; y < bottom; y += ringBand) {
        const int height = std::min(ringBand, bottom - y);
        const double above = y - centre.y();
        const double below = y + height - centre.y();
        const double nearest = above <= 0 && below >= 0 ? 0 : std::min(std::abs(above), std::abs(below));
        const double farthest = std::max(std::abs(above), std::abs(below));
        if (nearest >= outer)
            continue;
        const double half = std::sqrt(outer * outer - nearest * nearest);
        const int left = static_cast<int>(std::floor(centre.x() - half));
        const int right = static_cast<int>(std::ceil(centre.x() + half));
        if (farthest < inner) {
            const double hole = std::sqrt(inner * inner - farthest * farthest);
            const int holeLeft = static_cast<int>(std::ceil(centre.x() - hole));
            const int holeRight = static_cast<int>(std::floor(centre.x() + hole));
            if (holeRight > holeLeft) {
                ring += QRect(left, y, holeLeft - left, height);
                ring += QRect(holeRight, y, right - holeRight, height);
                continue;
            }
        }
        ring += QRect(left, y, right - left, height);
    }
    return ring;
}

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
    tickAreas_.clear();
    labelRegion_ = grooveRegion_ = turning_ = QRegion();
    if (g.size > 0) {
        arcs_ = DeckLights::arcs(g);
        DeckLight wide;
        wide.lit = true;
        for (const QPainterPath& arc : arcs_)
            lightAreas_.push_back(inWidget(DrawList{{DeckLights::stroke(g, arc, wide)}}.bounds()));
        ticks_ = DeckMovingDrawing::tickPaths(g);
        for (const auto& tick : DeckMovingDrawing::secondsRing(ticks_, {}).items)
            tickAreas_.push_back(inWidget(DrawList{{tick}}.bounds()));
        const QPointF centre = box_.topLeft() + g.centre();
        labelRegion_ = ringRegion(centre, g.hubRadius - 2, g.labelRadius + 2);
        const auto [inner, outer] = DeckMovingDrawing::grooveRadii(g);
        grooveRegion_ = ringRegion(centre, inner - 2, outer + 2);
        turning_ = labelRegion_ | grooveRegion_;
    }
    lights_ = DeckLights::all(levels_);
    // The moving layer's lists belong to the old size: the next frame repaints all of it.
    moving_ = false;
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
        if (!moving_ || frame.turns != turns_ || frame.takeNumber != takeNumber_)
            changed += labelRegion_;
        if (!moving_ || lit != lit_ || frame.arm != armAmount_) {
            changed += armArea(armAmount_);
            changed += armArea(frame.arm);
        }
        if (!moving_ || groove != groove_)
            changed += grooveRegion_;
        changed += DrawList::changes(ring_, ring, toWidget);
        changed += DrawList::changes(sweep_, sweep, toWidget);
    }
    moving_ = true;
    turns_ = frame.turns;
    takeNumber_ = frame.takeNumber;
    lit_ = lit;
    armAmount_ = frame.arm;
    groove_ = std::move(groove);
    ring_ = std::move(ring);
    sweep_ = std::move(sweep);
    return changed;
}

void DeckLayers::place() {
    const DeckGeometry& g = geometry_;
    const QString size = sizeKey(size_, scale_);
    base_.place(QStringLiteral("base") + size, box_, scale_, [&](QPainter& p) {
        const QImage& picture =
            basePicture_.image(QStringLiteral("base"), box_.size(), scale_, baseDrawing());
        p.translate(box_.topLeft());
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(QRectF(QPointF(), box_.size()), picture);
    });

    const QRectF labelArea = DeckMovingDrawing::labelBounds(g);
    const QTransform turn = turned(g, turns_, labelArea.topLeft());
    label_.place(labelKey(takeNumber_) + QStringLiteral(" turns ") + QString::number(turns_, 'g', 17) + size,
                 turn.mapRect(QRectF(QPointF(), labelArea.size())).translated(box_.topLeft()), scale_,
                 [&](QPainter& p) {
                     const QImage& picture = labelPicture_.image(labelKey(takeNumber_), labelArea.size(),
                                                                 scale_, labelDrawing(g, takeNumber_));
                     p.setRenderHint(QPainter::Antialiasing);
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
    if (g.size <= 0)
        return;
    place();
    base_.blit(painter, region);

    DrawList lights;
    for (std::size_t i = 0; i < lights_.size() && i < arcs_.size(); ++i)
        if (region.intersects(lightAreas_[i]))
            lights.items.push_back(DeckLights::stroke(g, arcs_[i], lights_[i]));
    painter.save();
    painter.translate(box_.topLeft());
    lights.paint(painter);
    painter.restore();

    label_.blit(painter, region);

    DrawList canvas;
    if (region.intersects(grooveRegion_))
        canvas.items.assign(groove_.begin(), groove_.end());
    for (std::size_t i = 0; i < ring_.items.size() && i < tickAreas_.size(); ++i)
        if (region.intersects(tickAreas_[i]))
            canvas.items.push_back(ring_.items[i]);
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
