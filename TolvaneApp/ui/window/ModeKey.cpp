/*
 * Draws a frameless checkable key from a ModeKeyFace, which sets its text, tooltip, accessible
 * name and checked state. A click emits clicked() but never flips the check itself. Painting shows
 * only the centred title, chalk when the key is selected.
 */
#include "ui/window/ModeKey.h"

#include "ui/controls/FocusStop.h"
#include "ui/style/Fonts.h"
#include "ui/style/Palette.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace tolvane {
namespace {

const FontSpec keyFont{FontFace::alternate, 11, FontWeight::bold, 1.2};
constexpr double ringRadius = 4;

} // namespace

ModeKey::ModeKey(const ModeKeyFace& face, QWidget* parent) : QAbstractButton(parent), face_(face) {
    setCursor(Qt::PointingHandCursor);
    setFont(Fonts::font(keyFont));
    setCheckable(true);
    FocusStop::install(*this, ringRadius);
    setFace(face);
}

void ModeKey::nextCheckState() {
    // The model decides what is selected: a click only asks for it.
}

void ModeKey::setFace(const ModeKeyFace& face) {
    face_ = face;
    setText(face.title);
    setToolTip(face.help);
    setAccessibleName(face.title);
    // This is the only place the check changes, because nextCheckState() does nothing.
    setChecked(face.selected);
    update();
}

QSize ModeKey::sizeHint() const {
    const QFontMetricsF metrics(font());
    // The text width and line height are rounded up, then 4 and 8 are added: a 40.3 by 13.2 title
    // gives 45 by 22.
    return {static_cast<int>(std::ceil(metrics.horizontalAdvance(text()))) + 4,
            static_cast<int>(std::ceil(metrics.height())) + 8};
}

void ModeKey::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(font());
    painter.setPen(face_.selected ? Palette::chalk() : Palette::grey());
    painter.drawText(rect(), Qt::AlignCenter, text());
}

} // namespace tolvane
