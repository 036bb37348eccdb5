#pragma once

#include "model/AppModel.h"
#include "ui/bridge/TakeToggle.h"

#include <QObject>

#include <functional>
#include <map>
#include <vector>

namespace tolvane {

/**
    The one link from the model to the views. A view watches the fields it reads; however many of
    them the model assigns in one turn of the event loop, the view's update runs once, on a later
    turn, after the model's work of that turn is done. The bridge subscribes to a field once, when
    the first view watches it. A watch ends when its view is destroyed. It also holds the one
    TakeToggle that every view's Record and Stop goes through, measured on `clock` against
    `interval`.

    GUI thread only (the model's executor there is the QtExecutor). The model and the clock must
    outlive the bridge. Not copyable.
*/
class ModelBridge : public QObject {
public:
    ModelBridge(AppModel& model, const Clock& clock,
                DoubleClickInterval::Source interval = DoubleClickInterval::ofDesktop);
    ~ModelBridge() override;

    AppModel& model() const { return model_; }
    /** A person's Record or Stop, from whichever control. */
    TakeToggle& takeToggle() { return takeToggle_; }

    /** Runs `update` once per turn in which one of `fields` changed, while `view` lives. */
    void watch(QObject* view, const std::vector<AppModel::Field>& fields, std::function<void()> update);
    /**
        Runs `view`'s updates on a later turn as a change of their fields would, for what it shows
        besides the model, or to show the model again after a call the model may have refused.
    */
    void schedule(QObject* view);

    /** Updates waiting for the next turn; tests read it. */
    std::size_t pending() const;

private:
    struct Watch {
        QObject* view;
        std::vector<AppModel::Field> fields;
        std::function<void()> update;
        bool dirty = false;
    };

    void changed(AppModel::Field field);
    void post();
    void flush();

    AppModel& model_;
    TakeToggle takeToggle_;
    std::vector<Watch> watches_;
    std::map<AppModel::Field, Subscription> subscriptions_;
    bool scheduled_ = false;
};

} // namespace tolvane
