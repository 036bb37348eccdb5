#include "ui/settings/RoundedField.h"

#include "ui/controls/FocusStop.h"
#include "ui/settings/DisabledLook.h"
#include "ui/style/Palette.h"

#include <QPainter>

namespace tolvane {
namespace {

constexpr int fieldHeight = 22;
constexpr int inset = 6;

} // namespace

RoundedField::RoundedField(QWidget* parent) : QLineEdit(parent) {
    // The style's square frame and ground would show past the rounded corners: the field draws both.
    setFrame(false);
    setAttribute(Qt::WA_MacShowFocusRect, false);
    setFixedHeight(fieldHeight);
    FocusStop::installRing(*this, radius);
    // A field is clicked into to type.
    setFocusPolicy(Qt::StrongFocus);
    setTextMargins(inset, 0, inset, 0);
    QPalette colours = palette();
    colours.setColor(QPalette::Base, Qt::transparent);
    colours.setColor(QPalette::Text, Palette::chalk());
    colours.setColor(QPalette::PlaceholderText, Palette::grey());
    setPalette(colours);
}

void RoundedField::paintEvent(QPaintEvent* event) {
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        if (!isEnabled())
            painter.setOpacity(disabledOpacity);
        painter.setPen(QPen(Palette::grey(), 1));
        painter.setBrush(Palette::panel());
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
    }
    QLineEdit::paintEvent(event);
}

} // namespace tolvane
