/*
 * Runs work on the GUI thread by queuing lambdas to a context object, and runs timers as QTimers
 * parented to that object, so both end with it. run() is where holds take effect: while any Hold
 * lives, queued work and fired one-shot timers go into waiting_, and the last Hold to end reposts
 * them in order. Repeating timers bypass waiting_ and drop their ticks. Cancellation is a shared
 * atomic flag, checked before a timer is armed from another thread and each time a timer fires.
 */
#include "ui/platform/QtExecutor.h"

#include <QMetaObject>
#include <QObject>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <utility>

namespace tolvane {

QtExecutor::QtExecutor() : context_(std::make_unique<QObject>()) {}

QtExecutor::~QtExecutor() = default;

QtExecutor::Hold::Hold(QtExecutor& executor) : executor_(executor) {
    ++executor_.holds_;
}

QtExecutor::Hold::~Hold() {
    // Only the last of nested holds releases the waiting work.
    if (--executor_.holds_ > 0)
        return;
    // The work is reposted rather than run here, so it queues behind work already posted.
    for (auto& work : std::exchange(executor_.waiting_, {}))
        executor_.post(std::move(work));
}

void QtExecutor::post(Work work) {
    QMetaObject::invokeMethod(
        context_.get(), [this, work = std::move(work)]() mutable { run(work); }, Qt::QueuedConnection);
}

// Holds are checked when queued work runs, not when it is posted, so work posted before a Hold can
// still end up waiting.
void QtExecutor::run(Work& work) {
    if (holds_ > 0)
        waiting_.push_back(std::move(work));
    else
        work();
}

TimerHandle QtExecutor::postAfter(double seconds, Work work) {
    return schedule(seconds, false, std::move(work));
}

TimerHandle QtExecutor::repeating(double seconds, Work work) {
    // The negated test also rejects NaN.
    if (!(seconds > 0))
        throw std::invalid_argument("a repeating timer needs an interval above 0");
    return schedule(seconds, true, std::move(work));
}

TimerHandle QtExecutor::schedule(double seconds, bool repeat, Work work) {
    auto cancelled = std::make_shared<std::atomic<bool>>(false);
    // From another thread the timer is made later on the GUI thread; a cancel before then means no
    // timer is made.
    if (QThread::currentThread() == context_->thread()) {
        arm(seconds, repeat, std::move(work), cancelled);
    } else {
        // A QTimer only runs on the thread it was made on.
        post([this, seconds, repeat, work = std::move(work), cancelled]() mutable {
            if (!cancelled->load())
                arm(seconds, repeat, std::move(work), cancelled);
        });
    }
    return TimerHandle(std::move(cancelled));
}

void QtExecutor::arm(double seconds, bool repeat, Work work, std::shared_ptr<std::atomic<bool>> cancelled) {
    auto* timer = new QTimer(context_.get());
    timer->setTimerType(Qt::PreciseTimer);
    timer->setSingleShot(!repeat);
    // Qt's timers count whole milliseconds in an int: about 24.8 days at most.
    const double milliseconds =
        seconds > 0 ? std::min(seconds * 1000, double(std::numeric_limits<int>::max())) : 0;
    timer->setInterval(std::chrono::milliseconds(std::llround(milliseconds)));
    QObject::connect(timer, &QTimer::timeout, timer,
                     [this, timer, repeat, work = std::move(work), cancelled]() mutable {
                         // A cancelled timer is only noticed when it comes due; it ends then.
                         if (cancelled->load()) {
                             timer->stop();
                             timer->deleteLater();
                             return;
                         }
                         // A tick that fires while a hold lives is dropped, not kept.
                         if (repeat) {
                             if (holds_ == 0)
                                 work();
                             return;
                         }
                         // A one-shot timer is deleted whether its work runs now or waits.
                         timer->deleteLater();
                         run(work);
                     });
    timer->start();
}

} // namespace tolvane
