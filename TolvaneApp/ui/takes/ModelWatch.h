#pragma once

#include "model/AppModel.h"
#include "model/Subscription.h"

#include <QObject>

#include <functional>
#include <initializer_list>
#include <memory>
#include <vector>

namespace tolvane {

/**
    Watches fields of the model for one view and calls `changed` once in the next event-loop turn
    after any number of them changed, so a burst of changes costs one refresh. Belongs to the
    view (`context`): destroying either stops the calls. GUI thread, as the model is.
*/
class ModelWatch {
public:
    ModelWatch(QObject* context, AppModel& model, std::initializer_list<AppModel::Field> fields,
               std::function<void()> changed);
    ModelWatch(const ModelWatch&) = delete;
    ModelWatch& operator=(const ModelWatch&) = delete;

private:
    void schedule();

    QObject* context_;
    std::function<void()> changed_;
    bool pending_ = false;
    std::vector<Subscription> subscriptions_;
};

} // namespace tolvane
