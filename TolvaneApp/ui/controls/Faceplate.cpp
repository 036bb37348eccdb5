/*
 * Draws the faceplate from a PictureCache entry keyed by name, size and device pixel ratio, and
 * serves slices of that picture to children that lay the plate down themselves. paintEvent() and
 * pixelsUnder() ask with the same key and drawing(), so both read one picture. FaceplateGround
 * takes a slice again only when its widget's FaceplateSpot changes.
 */
#include "ui/controls/Faceplate.h"

#include "ui/controls/FaceplateDrawing.h"
#include "ui/controls/FaceplateGrain.h"
#include "ui/paint/PlacedPicture.h"

#include <QPaintEvent>
#include <QPainter>

namespace tolvane {

Faceplate::Faceplate(bool grain, QWidget* parent) : QWidget(parent), grain_(grain) {
    setAttribute(Qt::WA_OpaquePaintEvent);
}

PictureCache::Draw Faceplate::drawing() const {
    return [grain = grain_](QPainter& painter, QSizeF size) {
        FaceplateDrawing::draw(size, grain ? &FaceplateGrain::shared() : nullptr).paint(painter);
    };
}

void Faceplate::prepare() {
    picture_.prepare(QStringLiteral("faceplate"), QSizeF(size()), devicePixelRatioF(), drawing());
}

void Faceplate::resizeEvent(QResizeEvent*) {
    prepare();
}

QImage Faceplate::pixelsUnder(const QRect& area) {
    const double ratio = devicePixelRatioF();
    const QImage& picture = picture_.image(QStringLiteral("faceplate"), QSizeF(size()), ratio, drawing());
    // Logical to device pixels, rounded outward: area (10,5 20×8) at ratio 1.5 is (15,7.5 30×12),
    // aligned to (15,7 30×13).
    const QRect pixels = QRectF(QPointF(area.topLeft()) * ratio, QSizeF(area.size()) * ratio).toAlignedRect();
    QImage under = picture.copy(pixels);
    under.setDevicePixelRatio(1);
    return under;
}

QImage Faceplate::groundBeneath(const QWidget& widget) {
    // Finds the nearest Faceplate ancestor and maps the widget's origin into its coordinates; with
    // no such ancestor the result is a null image.
    for (QWidget* at = widget.parentWidget(); at; at = at->parentWidget())
        if (auto* plate = dynamic_cast<Faceplate*>(at))
            return plate->pixelsUnder(QRect(widget.mapTo(plate, QPoint()), widget.size()));
    return {};
}

FaceplateSpot FaceplateSpot::of(const QWidget& widget) {
    return {widget.mapTo(widget.window(), QPoint()), widget.size(), widget.window()->size(),
            widget.devicePixelRatioF()};
}

void FaceplateGround::setOn(QWidget& widget, bool on) {
    on_ = on;
    // Forgets where the ground was taken, so moved() compares afresh.
    spot_ = FaceplateSpot();
    widget.setAttribute(Qt::WA_OpaquePaintEvent, on);
    widget.update();
}

std::optional<QImage> FaceplateGround::moved(QWidget& widget) {
    if (!on_)
        return std::nullopt;
    const FaceplateSpot spot = FaceplateSpot::of(widget);
    // Same spot: the caller keeps the ground it already has.
    if (spot == spot_)
        return std::nullopt;
    spot_ = spot;
    QImage ground = Faceplate::groundBeneath(widget);
    // Without a ground to lay down, what lies beneath paints itself.
    widget.setAttribute(Qt::WA_OpaquePaintEvent, !ground.isNull());
    return ground;
}

void Faceplate::paintEvent(QPaintEvent* event) {
    const double ratio = devicePixelRatioF();
    const QImage& picture = picture_.image(QStringLiteral("faceplate"), QSizeF(size()), ratio, drawing());
    QPainter painter(this);
    // Only what the children above it repaint, pixel for pixel; the plate hides what lies below.
    PlacedPicture::blit(painter, picture, QPoint(0, 0), ratio, event->region(), true);
}

} // namespace tolvane
