#include "ui/controls/PageScroll.h"

#include "ui/controls/FocusStop.h"
#include "ui/paint/FocusRing.h"

#include <QApplication>
#include <QPointer>
#include <QScrollBar>
#include <QTimer>

#include <cmath>

namespace tolvane {

PageScroll::PageScroll(QWidget* parent) : QScrollArea(parent) {
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::NoFocus);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    viewport()->setAutoFillBackground(false);
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) { follow(now); });
}

void PageScroll::setPage(QWidget* page) {
    setWidget(page);
    page->setAutoFillBackground(false);
}

bool PageScroll::holds(const QWidget* control) const {
    // A page that takes the focus itself keeps its keys in sight by itself.
    return control && widget() && control != widget() && widget()->isAncestorOf(control);
}

void PageScroll::follow(QWidget* focus) {
    if (!holds(focus))
        return;
    // Once the page is laid out: a control of a stage just made has no place yet.
    QTimer::singleShot(0, this, [this, focus = QPointer<QWidget>(focus)] {
        if (!holds(focus) || !focus->hasFocus())
            return;
        // The ring, and a little of what lies around it, comes into view with the control.
        const int margin = 8;
        reveal(ringArea(*focus)
                   .adjusted(-margin, -margin, margin, margin)
                   .translated(focus->mapTo(widget(), QPoint())));
    });
}

QRect PageScroll::ringArea(QWidget& control) {
    if (const auto ring = FocusStop::ringArea(control))
        return ring->toAlignedRect();
    // A view that rings a part of itself (a key of the takes list) tells which, as Qt's own scroll
    // to the focus asks.
    const QRect part = control.inputMethodQuery(Qt::ImCursorRectangle).toRect();
    const QRect whole =
        part != control.QWidget::inputMethodQuery(Qt::ImCursorRectangle).toRect() ? part : control.rect();
    const int reach = static_cast<int>(std::ceil(FocusRing::reach));
    return whole.adjusted(-reach, -reach, reach, reach);
}

void PageScroll::reveal(const QRect& area) {
    // The least scroll that shows `area`; one longer than the view shows its start.
    const auto along = [](QScrollBar& bar, int view, int low, int high) {
        if (high - low > view || low < bar.value())
            bar.setValue(low);
        else if (high > bar.value() + view)
            bar.setValue(high - view);
    };
    along(*horizontalScrollBar(), viewport()->width(), area.left(), area.right() + 1);
    along(*verticalScrollBar(), viewport()->height(), area.top(), area.bottom() + 1);
}

bool PageScroll::focusNextPrevChild(bool next) {
    return QWidget::focusNextPrevChild(next);
}

} // namespace tolvane
