/*
 * Draws a path elided at its start to fit the current width, and keeps the tooltip and accessible
 * name set to the full path.
 */
#include "ui/settings/PathLabel.h"

#include <QFontMetrics>
#include <QPainter>

namespace tolvane {

PathLabel::PathLabel(QWidget* parent) : QWidget(parent) {
    // The Ignored horizontal policy lets the layout make the label narrower than the path; elision
    // then hides the difference.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
}

void PathLabel::setPath(const QString& path) {
    if (path == path_)
        return;
    path_ = path;
    setToolTip(path_);
    setAccessibleName(path_);
    updateGeometry();
    update();
}

QString PathLabel::shownText() const {
    // Elides to the widget's current width, so a path wider than the label starts with "…" and
    // keeps its end.
    return QFontMetrics(font()).elidedText(path_, Qt::ElideLeft, width());
}

QSize PathLabel::sizeHint() const {
    const QFontMetrics metrics(font());
    // The preferred width is the whole path unelided, which the Ignored policy lets the layout
    // overrule.
    return {metrics.horizontalAdvance(path_), metrics.height()};
}

QSize PathLabel::minimumSizeHint() const {
    return {0, QFontMetrics(font()).height()};
}

void PathLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter, shownText());
}

} // namespace tolvane
