/*
 * Paints a button as its text alone in colour_, sized to the text plus padding on every side,
 * dimmed when disabled and darkened while held down.
 */
#include "ui/settings/PlainButton.h"

#include "ui/controls/FocusStop.h"
#include "ui/paint/FocusRing.h"
#include "ui/settings/DisabledLook.h"
#include "ui/style/Palette.h"

#include <QFontMetrics>
#include <QPainter>

namespace tolvane {
namespace {

/** Room around the label, so a click just beside it still lands, and the ring's room. */
constexpr int padding = static_cast<int>(FocusRing::textRoom);

} // namespace

PlainButton::PlainButton(const QString& label, FontSpec font, QWidget* parent)
    : QAbstractButton(parent), colour_(Palette::lime()) {
    setText(label);
    setFont(Fonts::font(font));
    setCursor(Qt::PointingHandCursor);
    FocusStop::install(*this, 4);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void PlainButton::setColour(const QColor& colour) {
    if (colour == colour_)
        return;
    colour_ = colour;
    update();
}

QSize PlainButton::sizeHint() const {
    const QFontMetrics metrics(font());
    // Padding is added on both sides of each axis. For example, text 60 wide and 14 high with
    // padding p gives (60 + 2p) × (14 + 2p).
    return {metrics.horizontalAdvance(text()) + 2 * padding, metrics.height() + 2 * padding};
}

void PlainButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    if (!isEnabled())
        painter.setOpacity(disabledOpacity);
    // While held, darker(130) divides the colour's brightness by 1.3. The disabled opacity still
    // applies on top.
    painter.setPen(isDown() ? colour_.darker(130) : colour_);
    painter.setFont(font());
    painter.drawText(rect(), Qt::AlignCenter, text());
}

} // namespace tolvane
