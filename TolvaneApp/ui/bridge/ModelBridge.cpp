/*
 * Merges the model's field notifications into one later update per view. Each change, and each
 * schedule(), marks the affected watches dirty and posts at most one queued flush. That flush then
 * runs the update of every dirty watch whose view still lives.
 */
#include "ui/bridge/ModelBridge.h"

#include <QMetaObject>
#include <QPointer>

#include <algorithm>

namespace tolvane {

ModelBridge::ModelBridge(AppModel& model, const Clock& clock, DoubleClickInterval::Source interval)
    : model_(model), takeToggle_(model, clock, std::move(interval)) {}

ModelBridge::~ModelBridge() = default;

void ModelBridge::watch(QObject* view, const std::vector<AppModel::Field>& fields,
                        std::function<void()> update) {
    // Subscriptions are kept for the bridge's lifetime and never dropped, even after every watch
    // of that field has ended.
    for (const auto field : fields)
        if (!subscriptions_.contains(field))
            subscriptions_.emplace(field, model_.observe(field, [this, field] { changed(field); }));
    watches_.push_back({view, fields, std::move(update)});
    // The lambda is tied to the bridge as its context, so it stops when the bridge goes; one
    // destruction removes all of that view's watches.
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
    post();
}

void ModelBridge::schedule(QObject* view) {
    for (auto& watch : watches_)
        if (watch.view == view)
            watch.dirty = true;
    post();
}

void ModelBridge::post() {
    // scheduled_ stays true until flush() begins, so further changes in the same turn only mark
    // watches.
    if (std::exchange(scheduled_, true))
        return;
    QMetaObject::invokeMethod(
        this, [this] { flush(); }, Qt::QueuedConnection);
}

void ModelBridge::flush() {
    scheduled_ = false;
    // An update may add or end watches, and destroy other views: run from a copy of the ones due
    // now, skipping those whose view went meanwhile.
    std::vector<std::pair<QPointer<QObject>, std::function<void()>>> due;
    // Flags are cleared before any update runs, so a change that an update makes marks its watch
    // again and posts a fresh flush.
    for (auto& watch : watches_)
        if (std::exchange(watch.dirty, false))
            due.emplace_back(watch.view, watch.update);
    for (const auto& [view, update] : due)
        if (view)
            update();
}

} // namespace tolvane
