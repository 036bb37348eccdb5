/*
 * Draws and drives the guide's key. The constructor fixes the key's size and wires clicks to the
 * stored action, and the setters repaint only when a value really changes. draw() builds a
 * DrawList that paintContent() replays on every paint. Because draw() is static, the same picture
 * can be built from a title, a lamp colour and a box without a widget.
 */
#include "ui/guide/PanelKey.h"

#include "ui/style/Palette.h"

namespace tolvane {
namespace {

constexpr double radius = 8;
constexpr QSizeF lampSize{26, 4};
constexpr double lampToLegend = 6;
const FontSpec legendFont{FontFace::alternate, 14, FontWeight::bold, 1.2};
constexpr double legendHeight = 17;

} // namespace

PanelKey::PanelKey(const QString& title, const QColor& lamp, std::function<void()> action, QWidget* parent)
    : KeyPress(parent, radius), title_(title), lamp_(lamp), action_(std::move(action)) {
    setFixedSize(size.toSize());
    setAccessibleName(title_);
    // The action is read when the click happens, so a later setAction() takes effect. A press with
    // no action set does nothing.
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (action_)
            action_();
    });
}

void PanelKey::setTitle(const QString& title) {
    // An equal title returns early, so it causes no repaint and no accessibility update.
    if (title == title_)
        return;
    title_ = title;
    setAccessibleName(title_);
    update();
}

void PanelKey::setLamp(const QColor& lamp) {
    if (lamp == lamp_)
        return;
    lamp_ = lamp;
    update();
}

DrawList PanelKey::draw(const QString& title, const QColor& lamp, QSizeF box) {
    DrawList list;
    const QRectF face(QPointF(0, 0), box);
    QPainterPath body;
    body.addRoundedRect(face, radius, radius);
    list.items.push_back(DrawList::Fill{body, Palette::panel()});
    // The border lies inside the edge: its half-pixel-inset centre line keeps it within the face.
    QPainterPath border;
    border.addRoundedRect(face.adjusted(0.5, 0.5, -0.5, -0.5), radius - 0.5, radius - 0.5);
    // The border fades from white at 18% opacity along the top to black at 50% along the bottom.
    LinearGradient shade{
        face.topLeft(),
        face.bottomLeft(),
        {{0, QColor(255, 255, 255, qRound(0.18 * 255))}, {1, QColor(0, 0, 0, qRound(0.5 * 255))}}};
    list.items.push_back(DrawList::Stroke{border, StrokeStyle{1}, QColor(), 1, shade});

    // Lamp, gap and legend are stacked and centred as one block. In the 62-high box the block is 4
    // + 6 + 17 = 27 high, so the lamp's top is at 31 − 13.5 = 17.5.
    const double stack = lampSize.height() + lampToLegend + legendHeight;
    const double top = face.center().y() - stack / 2;
    QPainterPath capsule;
    const QRectF lampRect(face.center().x() - lampSize.width() / 2, top, lampSize.width(), lampSize.height());
    capsule.addRoundedRect(lampRect, lampSize.height() / 2, lampSize.height() / 2);
    list.items.push_back(DrawList::Fill{capsule, lamp});
    // The legend's point is at the middle of its 17-pixel line below the gap. In the 62-high box
    // that is 21.5 + 6 + 8.5 = 36.
    list.items.push_back(
        DrawList::Text{title, legendFont, Palette::chalk(),
                       QPointF(face.center().x(), lampRect.bottom() + lampToLegend + legendHeight / 2)});
    return list;
}

void PanelKey::paintContent(QPainter& painter, QSizeF box) {
    draw(title_, lamp_, box).paint(painter);
}

} // namespace tolvane
