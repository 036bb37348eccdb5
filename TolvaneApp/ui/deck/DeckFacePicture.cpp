/*
 * Keeps the deck face as one picture and updates it pixel by pixel instead of redrawing it.
 * build() paints the base twice, once with all lights lit and once with all dim. It then marks in
 * owner_ which light each pixel belongs to and paints the ticks onto shown_. show() copies only
 * the owned pixels of lights whose state changed, and redraws only the ticks that differ. build()
 * must come first, since extentOf() clips to shown_'s size and show() returns early until then.
 */
#include "ui/deck/DeckFacePicture.h"

#include "ui/paint/PlacedPicture.h"

#include <QPainter>

#include <algorithm>

namespace tolvane {
namespace {

/** A light drawn lit or dim, in its own colour. */
DeckLight lightAs(const DeckLight& light, bool lit) {
    // Clearing hold leaves lit alone to decide how the copy is drawn.
    DeckLight drawn = light;
    drawn.lit = lit;
    drawn.hold = false;
    return drawn;
}

// A held light counts as lit.
bool isLit(const DeckLight& light) {
    return light.lit || light.hold;
}

} // namespace

QRect DeckFacePicture::extentOf(const DrawList::Item& item) const {
    // Maps a point p in the deck's box to (p + box) · scale − origin in the picture's pixels. For
    // example, with scale 2, box (10, 0) and origin (4, 0), the point (0, 0) lands on pixel (16,
    // 0). The rectangle is grown by a pixel for antialiasing and cut to shown_.
    const QTransform toPixels = QTransform::fromTranslate(box_.x(), box_.y()) *
                                QTransform::fromScale(scale_, scale_) *
                                QTransform::fromTranslate(-origin_.x(), -origin_.y());
    return toPixels.mapRect(DrawList{{item}}.bounds()).toAlignedRect().adjusted(-1, -1, 1, 1) &
           QRect(QPoint(), shown_.size());
}

void DeckFacePicture::paint(const DrawList& items, const QRect& within) {
    QPainter painter(&shown_);
    painter.setClipRect(within);
    painter.setTransform(QTransform::fromScale(scale_, scale_) *
                         QTransform::fromTranslate(-origin_.x(), -origin_.y()));
    // painter.translate() applies before the transform already set, so items land where extentOf()
    // places them.
    painter.translate(box_);
    items.paint(painter);
}

void DeckFacePicture::build(const PlacedPicture& base, const DeckGeometry& g, QPointF box,
                            const std::vector<QPainterPath>& arcs, const std::vector<DeckLight>& lights,
                            const DrawList& ticks) {
    base_ = base.pixels();
    // Everything is cleared first, so a build that returns early leaves built() false.
    lit_ = dim_ = shown_ = owner_ = QImage();
    extents_.clear();
    litNow_.clear();
    ticks_ = DrawList();
    if (base_.isNull() || arcs.size() != lights.size())
        return;
    box_ = box;
    origin_ = base.origin();
    scale_ = base.scale();
    // The inner lambda captures arcs, lights and g by reference, so it must run within build(), as
    // paintOver() does here.
    const auto allLights = [&](bool lit) {
        return [&, lit](QPainter& painter) {
            DrawList list;
            for (std::size_t i = 0; i < arcs.size(); ++i)
                list.items.push_back(DeckLights::stroke(g, arcs[i], lightAs(lights[i], lit)));
            painter.translate(box);
            list.paint(painter);
        };
    };
    lit_ = base_.copy();
    dim_ = base_.copy();
    base.paintOver(lit_, allLights(true));
    base.paintOver(dim_, allLights(false));

    // Each light owns the pixels its lit stroke covers; a pixel either picture changes that no
    // stroke was seen to cover (a rounding apart) goes to the light whose area holds it.
    owner_ = QImage(base_.size(), QImage::Format_Grayscale8);
    owner_.fill(0);
    shown_ = base_.copy(); // for extentOf()'s bounds
    const QTransform widget =
        QTransform::fromScale(scale_, scale_) * QTransform::fromTranslate(-origin_.x(), -origin_.y());
    // First pass: each light's lit stroke is painted white into a mask over its extent. A pixel
    // goes to the first light whose mask covers it.
    for (std::size_t i = 0; i < arcs.size(); ++i) {
        DrawList::Stroke opaque = DeckLights::stroke(g, arcs[i], lightAs(lights[i], true));
        const QRect area = extentOf(opaque);
        extents_.push_back(area);
        if (area.isEmpty())
            continue;
        QImage mask(area.size(), QImage::Format_Alpha8);
        mask.fill(0);
        {
            QPainter painter(&mask);
            // The extra offset puts the mask's pixel (0, 0) at the extent's top-left corner.
            painter.setTransform(widget * QTransform::fromTranslate(-area.left(), -area.top()));
            painter.translate(box);
            opaque.colour = Qt::white;
            DrawList{{opaque}}.paint(painter);
        }
        for (int y = 0; y < area.height(); ++y) {
            const uchar* covered = mask.constScanLine(y);
            uchar* owned = owner_.scanLine(area.top() + y) + area.left();
            for (int x = 0; x < area.width(); ++x)
                if (covered[x] != 0 && owned[x] == 0)
                    owned[x] = static_cast<uchar>(i + 1);
        }
    }
    for (std::size_t i = 0; i < extents_.size(); ++i) {
        const QRect& area = extents_[i];
        for (int y = area.top(); y <= area.bottom(); ++y) {
            const auto* under = reinterpret_cast<const QRgb*>(base_.constScanLine(y));
            const auto* lit = reinterpret_cast<const QRgb*>(lit_.constScanLine(y));
            const auto* dim = reinterpret_cast<const QRgb*>(dim_.constScanLine(y));
            uchar* owned = owner_.scanLine(y);
            for (int x = area.left(); x <= area.right(); ++x)
                if (owned[x] == 0 && (lit[x] != under[x] || dim[x] != under[x]))
                    owned[x] = static_cast<uchar>(i + 1);
        }
    }

    // Every light is copied once here, so shown_ starts with each light in its current state.
    litNow_.assign(lights.size(), false);
    for (std::size_t i = 0; i < lights.size(); ++i) {
        litNow_[i] = isLit(lights[i]);
        copyLight(i, litNow_[i]);
    }
    paint(ticks, QRect(QPoint(), shown_.size()));
    ticks_ = ticks;
}

void DeckFacePicture::copyLight(std::size_t index, bool lit) {
    const QImage& from = lit ? lit_ : dim_;
    // Only pixels inside the light's extent with its own number are copied, so neighbouring lights
    // and the ticks outside them stay untouched.
    const QRect& area = extents_[index];
    const auto number = static_cast<uchar>(index + 1);
    for (int y = area.top(); y <= area.bottom(); ++y) {
        const uchar* owned = owner_.constScanLine(y);
        const auto* source = reinterpret_cast<const QRgb*>(from.constScanLine(y));
        auto* target = reinterpret_cast<QRgb*>(shown_.scanLine(y));
        for (int x = area.left(); x <= area.right(); ++x)
            if (owned[x] == number)
                target[x] = source[x];
    }
}

void DeckFacePicture::show(const std::vector<DeckLight>& lights, const DrawList& ticks) {
    if (!built())
        return;
    // Lights beyond the number built are ignored.
    for (std::size_t i = 0; i < lights.size() && i < litNow_.size(); ++i) {
        const bool lit = isLit(lights[i]);
        if (lit == litNow_[i])
            continue;
        litNow_[i] = lit;
        copyLight(i, lit);
    }
    // A tick drawn anew on the base beneath it, with the neighbours that reach into its pixels;
    // no other piece of the face comes near them.
    const bool sameTicks = ticks.items.size() == ticks_.items.size();
    for (std::size_t i = 0; i < ticks.items.size(); ++i) {
        if (sameTicks && ticks.items[i] == ticks_.items[i])
            continue;
        const QRect area =
            sameTicks ? extentOf(ticks_.items[i]) | extentOf(ticks.items[i]) : extentOf(ticks.items[i]);
        for (int y = area.top(); y <= area.bottom(); ++y)
            std::copy_n(reinterpret_cast<const QRgb*>(base_.constScanLine(y)) + area.left(), area.width(),
                        reinterpret_cast<QRgb*>(shown_.scanLine(y)) + area.left());
        // Every tick that reaches into the restored area is drawn again, clipped to it, so a
        // neighbour partly wiped by the restore stays whole.
        DrawList near;
        for (const DrawList::Item& tick : ticks.items)
            if (extentOf(tick).intersects(area))
                near.items.push_back(tick);
        paint(near, area);
    }
    ticks_ = ticks;
}

void DeckFacePicture::blit(QPainter& painter, const QRegion& region, bool opaque) const {
    PlacedPicture::blit(painter, shown_, origin_, scale_, region, opaque);
}

} // namespace tolvane
