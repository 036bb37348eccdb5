/*
 * Turns a RigScene into a DrawList. RigSceneLayout supplies each stop's rectangle and lit flag and
 * each cable's curve and state. This code adds the gear pictures, the names, the cable strokes,
 * the plugs and the socket labels on top. Motion enters only through the time argument, which
 * RigSceneMotion turns into the plug's progress and the pulses, so the same scene, time and size
 * always yield the same list. RigScene's time and accessibility helpers are here too.
 */
#include "ui/guide/RigSceneDrawing.h"

#include "ui/guide/GearArt.h"
#include "ui/guide/RigSceneLayout.h"
#include "ui/style/Palette.h"

#include <algorithm>

namespace tolvane {
namespace {

const FontSpec nameFont{FontFace::system, 13, FontWeight::semibold};
const FontSpec socketFont{FontFace::condensed, 15};
const StrokeStyle cableStroke{3, Qt::RoundCap, Qt::MiterJoin, 10};
const StrokeStyle dottedCableStroke{3, Qt::RoundCap, Qt::MiterJoin, 10, {1, 7}};
constexpr double nameRise = 16;
constexpr double labelDrop = 16;
constexpr double labelGap = 10;

QPainterPath pathOf(const Cubic& curve) {
    QPainterPath path(curve.p0);
    path.cubicTo(curve.c1, curve.c2, curve.p3);
    return path;
}

/** The little plug that marks a cable's end, centred a little above `at`. */
void addPlug(DrawList& list, QPointF at, const QColor& colour, double opacity) {
    QPainterPath plug;
    // An 8 × 11 rounded body running from 5 above the point to 6 below it.
    plug.addRoundedRect(QRectF(at.x() - 4, at.y() - 5, 8, 11), 2.5, 2.5);
    list.items.push_back(DrawList::Fill{plug, colour, opacity});
}

void addCable(DrawList& list, const RigSceneLayout::Cable& cable, double signal, double time) {
    const Cubic& b = cable.curve;
    switch (cable.state) {
    case CableState::connected:
        // Opacity rises with the signal, from 0.55 with none to 1 at full signal.
        list.items.push_back(DrawList::Stroke{pathOf(b), cableStroke, Palette::lime(), 0.55 + 0.45 * signal});
        // Each pulse's position is a curve parameter passed straight to at(), and its radius is
        // used for both axes.
        for (const auto& pulse : RigSceneMotion::pulses(time, signal)) {
            QPainterPath dot;
            dot.addEllipse(b.at(pulse.position), pulse.radius, pulse.radius);
            list.items.push_back(DrawList::Fill{dot, Palette::chalk()});
        }
        addPlug(list, b.p3, Palette::lime(), 1);
        addPlug(list, b.p0, Palette::lime(), 1);
        break;
    case CableState::current: {
        list.items.push_back(DrawList::Stroke{pathOf(b), dottedCableStroke, Palette::grey(), 0.35});
        const double progress = RigSceneMotion::plugProgress(time);
        // At progress 0 the leading part is a single point, and this check skips that empty
        // stroke.
        if (progress > 0)
            list.items.push_back(DrawList::Stroke{pathOf(b.leading(progress)), cableStroke, Palette::lime()});
        // The tip plug is placed at parameter `progress`, while the solid stroke above covers that
        // fraction of the length.
        addPlug(list, b.at(progress), Palette::lime(), 1);
        addPlug(list, b.p0, Palette::lime(), 1);
        break;
    }
    case CableState::waiting:
        list.items.push_back(DrawList::Stroke{pathOf(b), dottedCableStroke, Palette::grey(), 0.35});
        addPlug(list, b.p0, Palette::grey(), 0.5);
        break;
    }
}

} // namespace

double RigScene::timeAt(bool reduceMotion, double now) const {
    // The frozen, reduced-motion and running cases are decided in RigSceneMotion::sceneTime().
    return RigSceneMotion::sceneTime(frozenAt, reduceMotion, start, now);
}

QString RigScene::accessibilityLabel() const {
    QStringList names;
    // An empty path gives an empty label.
    for (const auto& stop : rig.path)
        names.append(QString::fromStdString(stop.name));
    return names.join(", then ");
}

DrawList RigSceneDrawing::draw(const RigScene& scene, double time, QSizeF size) {
    DrawList list;
    // The layout is rebuilt on every call from the rig, the plug state and the size. When it comes
    // back empty, nothing below draws.
    const auto layout = RigSceneLayout::of(scene.rig, scene.current, scene.done, size);
    const auto& path = scene.rig.path;
    for (std::size_t i = 0; i < layout.stops.size(); ++i) {
        const auto& stop = layout.stops[i];
        // path[i] pairs with layout.stops[i], because both follow path order.
        GearArt::drawGear(list, path[i].gear, stop.rect, stop.lit);
        list.items.push_back(DrawList::Text{QString::fromStdString(path[i].name), nameFont,
                                            stop.lit ? Palette::chalk() : Palette::grey(),
                                            QPointF(stop.rect.center().x(), stop.rect.top() - nameRise)});
    }
    // The signal is clamped to 0..1 before it sets the opacity or the pulses.
    const double signal = std::clamp(scene.signal, 0.0, 1.0);
    for (std::size_t i = 0; i < layout.cables.size(); ++i) {
        const auto& cable = layout.cables[i];
        addCable(list, cable, signal, time);
        // Only the current cable's socket names are lime.
        const QColor& labelColour = cable.state == CableState::current ? Palette::lime() : Palette::grey();
        const Cubic& b = cable.curve;
        // The out label starts a little right of the cable's start, past the first drop of the
        // curve. The into label ends the same distance left of the cable's end.
        list.items.push_back(DrawList::Text{
            QString::fromStdString(path[i].out), socketFont, labelColour,
            QPointF(b.p0.x() + cable.labelShift + labelGap, b.p0.y() + labelDrop), TextAnchor::leading});
        list.items.push_back(DrawList::Text{
            QString::fromStdString(path[i].into), socketFont, labelColour,
            QPointF(b.p3.x() - cable.labelShift - labelGap, b.p3.y() + labelDrop), TextAnchor::trailing});
    }
    return list;
}

} // namespace tolvane
