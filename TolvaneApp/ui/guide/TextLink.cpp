#include "ui/guide/TextLink.h"

#include "ui/controls/FocusStop.h"
#include "ui/paint/FocusRing.h"

#include <QPainter>
#include <QStyle>

namespace tolvane {

TextLink::TextLink(const QString& title, const FontSpec& font, const QColor& colour, QWidget* parent)
    : QAbstractButton(parent), colour_(colour) {
    setText(title);
    setFont(Fonts::font(font));
    setCursor(Qt::PointingHandCursor);
    // Around the title, not the box: a link stretched across the guide keeps a ring its own size.
    FocusStop::install(*this, [this] { return FocusStop::Shape{QRectF(titleRect()), 4}; });
}

QRect TextLink::titleRect() const {
    return QStyle::alignedRect(layoutDirection(), alignment_ | Qt::AlignVCenter, sizeHint().boundedTo(size()),
                               rect());
}

void TextLink::setAlignment(Qt::Alignment alignment) {
    alignment_ = alignment;
    update();
}

QSize TextLink::sizeHint() const {
    // The title with the room every text control leaves between its words and its ring.
    const QFontMetrics metrics(font());
    const int room = 2 * static_cast<int>(FocusRing::textRoom);
    return {metrics.horizontalAdvance(text()) + room, metrics.height() + room};
}

void TextLink::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setFont(font());
    painter.setPen(colour_);
    painter.drawText(titleRect(), Qt::AlignCenter, text());
}

} // namespace tolvane
