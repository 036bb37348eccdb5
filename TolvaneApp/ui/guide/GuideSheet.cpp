#include "ui/guide/GuideSheet.h"

#include "ui/controls/FocusStop.h"
#include "ui/controls/PageScroll.h"
#include "ui/guide/GuidePages.h"
#include "ui/style/Palette.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPen>
#include <QPushButton>
#include <QScrollBar>

#include <algorithm>
#include <vector>

namespace tolvane {
namespace {

constexpr int donePadding = 16;
constexpr double scrimOpacity = 0.45;
constexpr float edgeOpacity = 0.16f;

} // namespace

GuideSheet::GuideSheet(GuidePage page, std::function<void()> close, QWidget* parent)
    : QWidget(parent), page_(page), close_(std::move(close)), panel_(new QWidget(this)),
      scroll_(new PageScroll(panel_)), done_(new QPushButton(QStringLiteral("Done"), panel_)) {
    // Given the focus to hear Escape, but no stop of the Tab walk: its Done key is.
    setFocusPolicy(Qt::ClickFocus);
    FocusStop::install(*done_, 4);
    panel_->setFixedSize(panelSize);
    panel_->setAutoFillBackground(true);
    QPalette palette = panel_->palette();
    palette.setColor(QPalette::Window, Palette::plate());
    palette.setColor(QPalette::Base, Palette::plate());
    panel_->setPalette(palette);

    scroll_->setGeometry(QRect(QPoint(0, 0), panelSize));
    // The sheet scrolls it by the keyboard (keyPressEvent): Tab goes from Done to Done.
    scroll_->setPalette(palette);
    scroll_->setPage(page == GuidePage::basics ? static_cast<QWidget*>(new BasicsPage())
                                               : static_cast<QWidget*>(new PermissionsPage()));

    done_->adjustSize();
    done_->raise();
    connect(done_, &QPushButton::clicked, this, [this] {
        if (close_)
            close_();
    });
}

void GuideSheet::resizeEvent(QResizeEvent*) {
    // A window smaller than the panel, on a small screen, gets a panel as large as it is.
    const QSize size = panelSize.boundedTo(this->size());
    panel_->setFixedSize(size);
    scroll_->setGeometry(QRect(QPoint(0, 0), size));
    done_->move(size.width() - donePadding - done_->width(), donePadding);
    panel_->move((width() - size.width()) / 2, 0);
}

void GuideSheet::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    QColor scrim(Qt::black);
    scrim.setAlphaF(scrimOpacity);
    painter.fillRect(rect(), scrim);
    // The page is as dark as the dimmed guide: a faint edge tells them apart.
    QColor edge = Palette::chalk();
    edge.setAlphaF(edgeOpacity);
    painter.setPen(QPen(edge, 1));
    painter.drawRect(QRectF(panel_->geometry()).adjusted(-0.5, -0.5, 0.5, 0.5));
}

void GuideSheet::mousePressEvent(QMouseEvent* event) {
    // The guide beneath is out of reach while the sheet is up.
    event->accept();
}

void GuideSheet::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && close_) {
        close_();
        return;
    }
    switch (event->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Home:
    case Qt::Key_End:
        QCoreApplication::sendEvent(scroll_->verticalScrollBar(), event);
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}

bool GuideSheet::focusNextPrevChild(bool next) {
    // The guide beneath is out of reach: Tab walks the sheet's own stops only.
    std::vector<QWidget*> stops;
    for (QWidget* at = nextInFocusChain(); at != this; at = at->nextInFocusChain())
        if (isAncestorOf(at) && (at->focusPolicy() & Qt::TabFocus) && at->isVisibleTo(this) &&
            at->isEnabled())
            stops.push_back(at);
    if (stops.empty())
        return true;
    const auto now = std::find(stops.begin(), stops.end(), focusWidget());
    std::size_t index = 0;
    if (now != stops.end()) {
        const auto at = static_cast<std::size_t>(now - stops.begin());
        index = next ? (at + 1) % stops.size() : (at + stops.size() - 1) % stops.size();
    } else if (!next) {
        index = stops.size() - 1;
    }
    stops[index]->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

} // namespace tolvane
