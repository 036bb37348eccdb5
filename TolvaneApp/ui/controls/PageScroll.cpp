#include "ui/controls/PageScroll.h"

#include "ui/paint/FocusRing.h"

#include <QApplication>
#include <QPointer>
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
        // The ring, and a little of what lies around the control, comes into view with it.
        const int margin = static_cast<int>(std::ceil(FocusRing::reach)) + 8;
        ensureWidgetVisible(focus, margin, margin);
    });
}

} // namespace tolvane
