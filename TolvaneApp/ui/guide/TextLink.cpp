#include "ui/guide/TextLink.h"

#include "ui/controls/FocusStop.h"
#include <QPainter>

namespace tolvane {

TextLink::TextLink(const QString& title, const FontSpec& font, const QColor& colour, QWidget* parent)
    : QAbstractButton(parent), colour_(colour) {
    setText(title);
    setFont(Fonts::font(font));
    setCursor(Qt::PointingHandCursor);
    FocusStop::install(*this, 3);
}

void TextLink::setAlignment(Qt::Alignment alignment) {
    alignment_ = alignment;
    update();
}

QSize TextLink::sizeHint() const {
    const QFontMetrics metrics(font());
    return {metrics.horizontalAdvance(text()) + 2, metrics.height() + 2};
}

void TextLink::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setFont(font());
    painter.setPen(colour_);
    painter.drawText(rect(), int(alignment_ | Qt::AlignVCenter), text());
}

} // namespace tolvane
