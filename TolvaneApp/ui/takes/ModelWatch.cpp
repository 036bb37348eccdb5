#include "ui/takes/ModelWatch.h"

#include <QTimer>

namespace tolvane {

ModelWatch::ModelWatch(QObject* context, AppModel& model, std::initializer_list<AppModel::Field> fields,
                       std::function<void()> changed)
    : context_(context), changed_(std::move(changed)) {
    for (const AppModel::Field field : fields)
        subscriptions_.push_back(model.observe(field, [this] { schedule(); }));
}

void ModelWatch::schedule() {
    if (pending_)
        return;
    pending_ = true;
    // The watch lives as long as its view, and the view's end cancels the call.
    QTimer::singleShot(0, context_, [this] {
        pending_ = false;
        changed_();
    });
}

} // namespace tolvane
