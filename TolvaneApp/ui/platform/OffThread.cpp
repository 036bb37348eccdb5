#include "ui/platform/OffThread.h"

#include <QEventLoop>
#include <QMetaObject>

#include <thread>

namespace tolvane {

void OffThread::await(const std::function<void()>& work) {
    QEventLoop loop;
    std::thread thread([&work, &loop] {
        work();
        // Queued, so it ends the loop also when the work is done before the loop has begun.
        QMetaObject::invokeMethod(
            &loop, [&loop] { loop.quit(); }, Qt::QueuedConnection);
    });
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    thread.join();
}

} // namespace tolvane
