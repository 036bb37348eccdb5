#pragma once

#include "model/AppModel.h"

#include <functional>
#include <initializer_list>
#include <vector>

namespace tolvane {

/**
    Calls `changed` after every notification of any of `fields`, until the subscriptions it gives
    end. For views that read a few of the model's fields: Qt's update() folds the repaints of one
    event-loop turn into one.
*/
inline std::vector<Subscription> watchModel(AppModel& model, std::initializer_list<AppModel::Field> fields,
                                            const std::function<void()>& changed) {
    std::vector<Subscription> subscriptions;
    for (const AppModel::Field field : fields)
        subscriptions.push_back(model.observe(field, changed));
    return subscriptions;
}

} // namespace tolvane
