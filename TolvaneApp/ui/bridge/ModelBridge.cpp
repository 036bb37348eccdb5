#include "ui/bridge/ModelBridge.h"

#include <QMetaObject>

#include <algorithm>

namespace tolvane {

ModelBridge::ModelBridge(AppModel& model) : model_(model) {}

ModelBridge::~ModelBridge() = default;

void ModelBridge::watch(QObject* view, const std::vector<AppModel::Field>& fields,
                        std::function<void()> update) {
    for (const auto field : fields)
        if (!subscriptions_.contains(field))
            subscriptions_.emplace(field, model_.observe(field, [this, field] { changed(field); }));
    watches_.push_back({view, fields, std::move(update)});
    connect(view, &QObject::destroyed, this, [this, view] {
        std::erase_if(watches_, [view](const Watch& watch) { return watch.view == view; });
    });
}

std::size_t ModelBridge::pending() const {
    return static_cast<std::size_t>(
        std::count_if(watches_.begin(), watches_.end(), [](const Watch& watch) { return watch.dirty; }));
}

void ModelBridge::changed(AppModel::Field field) {
    for (auto& watch : watches_)
        if (std::find(watch.fields.begin(), watch.fields.end(), field) != watch.fields.end())
            watch.dirty = true;
    if (scheduled_)
        return;
    scheduled_ = true;
    QMetaObject::invokeMethod(
        this, [this] { flush(); }, Qt::QueuedConnection);
}

void ModelBridge::flush() {
    scheduled_ = false;
    // An update may add or end watches: run from a copy of the ones due now.
    std::vector<std::function<void()>> due;
    for (auto& watch : watches_)
        if (std::exchange(watch.dirty, false))
            due.push_back(watch.update);
    for (const auto& update : due)
        update();
}

} // namespace tolvane
