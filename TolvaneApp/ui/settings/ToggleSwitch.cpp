/*
 * Draws a checkable on/off switch by hand at a fixed 30 by 17 size, with a round focus stop whose
 * radius is half the height. paintEvent() reads the checked, pressed and enabled state on each
 * repaint, so flipping the state needs no further code here.
 */
#include "ui/settings/ToggleSwitch.h"

#include "ui/controls/FocusStop.h"
#include "ui/settings/DisabledLook.h"
#include "ui/style/Palette.h"

#include <QPainter>

namespace tolvane {
namespace {

constexpr QSize switchSize{30, 17};
/** The knob sits this far inside the track. */
constexpr double inset = 2;
/** Disabled controls keep their colours, faded. */

} // namespace

ToggleSwitch::ToggleSwitch(QWidget* parent) : QAbstractButton(parent) {
    setCheckable(true);
    setFixedSize(switchSize);
    setCursor(Qt::PointingHandCursor);
    // Radius 8.5, half of 17, matches the track's round ends.
    FocusStop::install(*this, switchSize.height() / 2.0);
}

QSize ToggleSwitch::sizeHint() const {
    return switchSize;
}

void ToggleSwitch::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled())
        painter.setOpacity(disabledOpacity);
    // Half a pixel in on each side, so the antialiased edge falls on whole pixels.
    const QRectF track(0.5, 0.5, width() - 1.0, height() - 1.0);
    const double radius = track.height() / 2;
    painter.setPen(Qt::NoPen);
    painter.setBrush(isChecked() ? Palette::lime() : Palette::grey().darker(160));
    painter.drawRoundedRect(track, radius, radius);
    const double knob = track.height() - 2 * inset;
    // With the track 29 by 16, the knob is 16 − 4 = 12 wide. Off, it sits at x = 0.5 + 2 = 2.5;
    // on, at 29.5 − 2 − 12 = 15.5.
    const double x = isChecked() ? track.right() - inset - knob : track.left() + inset;
    // The knob darkens while the mouse holds it down.
    painter.setBrush(isDown() ? Palette::chalk().darker(115) : Palette::chalk());
    painter.drawEllipse(QRectF(x, track.top() + inset, knob, knob));
}

} // namespace tolvane
