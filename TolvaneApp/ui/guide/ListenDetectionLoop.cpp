/*
 * Cycles on the executor between check and sleep. check starts an automatic detection when nothing
 * is selected, detecting or recording. If one starts, it waits on the detecting field before
 * sleeping; otherwise it sleeps straight away. The pending timer and the detection subscription
 * are kept in timer_ and detectionEnd_.
 */
#include "ui/guide/ListenDetectionLoop.h"

#include "model/AppModel.h"

namespace tolvane {

ListenDetectionLoop::ListenDetectionLoop(const std::shared_ptr<AppModel>& model, Executor& executor)
    : model_(model), executor_(executor) {
    // A zero delay runs the first check on the executor rather than inside the constructor.
    timer_ = executor_.postAfter(0, [this] { check(); });
}

void ListenDetectionLoop::check() {
    const auto model = model_.lock();
    // Once the model is gone, nothing new is scheduled and the cycle ends.
    if (!model)
        return;
    if (!model->selected() && !model->detecting() && !model->recorder()) {
        // The automatic kind: a request that meets a running detection folds into it.
        model->detectSources(false);
        // If the request did not start a detection, the code falls through to sleep.
        if (model->detecting()) {
            detectionEnd_ = model->observe(AppModel::Field::detecting, [this] {
                const auto model = model_.lock();
                if (model && !model->detecting()) {
                    // Ends the subscription before sleeping, so a later change of detecting cannot
                    // schedule a second timer.
                    detectionEnd_.end();
                    sleep();
                }
            });
            return;
        }
    }
    sleep();
}

void ListenDetectionLoop::sleep() {
    timer_ = executor_.postAfter(interval, [this] { check(); });
}

} // namespace tolvane
