#pragma once

#include "model/Subscription.h"
#include "support/Executor.h"

#include <memory>

namespace tolvane {

class AppModel;

/**
    Keeps source detection going while the listen stage is on screen: whenever nothing is
    selected, no detection runs and no take records, it starts one, waits for it to end, then
    sleeps four seconds on the executor's monotonic timers before it checks again. So detections
    start at least four seconds after the previous one ended, and once a source is selected the
    loop wakes every four seconds and starts nothing.

    The first check runs on the executor right after construction; destroying the loop stops it,
    also in the middle of a sleep or a detection. Holds the model weakly. Executor thread only;
    not copyable.
*/
class ListenDetectionLoop {
public:
    static constexpr double interval = 4;

    ListenDetectionLoop(const std::shared_ptr<AppModel>& model, Executor& executor);
    ListenDetectionLoop(const ListenDetectionLoop&) = delete;
    ListenDetectionLoop& operator=(const ListenDetectionLoop&) = delete;

private:
    void check();
    void sleep();

    std::weak_ptr<AppModel> model_;
    Executor& executor_;
    TimerHandle timer_;
    Subscription detectionEnd_;
};

} // namespace tolvane
