#include "ui/window/StatusLabel.h"

#include "ui/style/Fonts.h"
#include "ui/style/TextStyles.h"
#include "ui/window/StatusText.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>

namespace tolvane {

StatusLabel::StatusLabel(QWidget* parent) : QLabel(parent) {
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
    setFont(Fonts::font(TextStyles::callout));
}

QStringList StatusLabel::shownLines() const {
    // A row squeezed below the label's height gets whole lines, the last of them cut with "…".
    const int fit = std::max(1, contentsRect().height() / QFontMetrics(font()).lineSpacing());
    return StatusText::lines(text(), font(), contentsRect().width(), std::min(fit, StatusText::maxLines));
}

int StatusLabel::heightForWidth(int width) const {
    const auto lines = StatusText::lines(text(), font(), width);
    // An empty status keeps its line, so the row does not jump when a text comes.
    return QFontMetrics(font()).lineSpacing() * std::max<qsizetype>(1, lines.size());
}

QSize StatusLabel::sizeHint() const {
    const int width = QLabel::sizeHint().width();
    return {width, heightForWidth(width)};
}

QSize StatusLabel::minimumSizeHint() const {
    return {QLabel::minimumSizeHint().width(), QFontMetrics(font()).lineSpacing()};
}

void StatusLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setFont(font());
    painter.setPen(palette().color(foregroundRole()));
    const QRect area = contentsRect();
    const QFontMetrics metrics(font());
    int top = area.top();
    for (const QString& line : shownLines()) {
        painter.drawText(QRect(area.left(), top, area.width(), metrics.lineSpacing()),
                         Qt::AlignLeft | Qt::AlignVCenter, line);
        top += metrics.lineSpacing();
    }
}

} // namespace tolvane
