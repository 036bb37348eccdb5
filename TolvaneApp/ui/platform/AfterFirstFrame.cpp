#include "ui/platform/AfterFirstFrame.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>

#include <utility>

namespace tolvane {

AfterFirstFrame::AfterFirstFrame(std::function<void()> work, int latestMilliseconds)
    : work_(std::move(work)) {
    QCoreApplication::instance()->installEventFilter(this);
    QTimer::singleShot(latestMilliseconds, this, [this] { run(); });
}

bool AfterFirstFrame::eventFilter(QObject* watched, QEvent* event) {
    const auto* widget = event->type() == QEvent::Paint ? qobject_cast<QWidget*>(watched) : nullptr;
    if (widget && widget->isWindow()) {
        QCoreApplication::instance()->removeEventFilter(this);
        // A window paints its children and hands the frame to the display within this one event:
        // a zero timer fires once that is done.
        QTimer::singleShot(0, this, [this] { run(); });
    }
    return false;
}

void AfterFirstFrame::run() {
    if (!work_)
        return;
    QCoreApplication::instance()->removeEventFilter(this);
    const auto work = std::exchange(work_, {});
    work();
}

} // namespace tolvane
