#pragma once

#include "support/Executor.h"

#include <memory>
#include <vector>

class QObject;

namespace tolvane {

/**
    The application's main executor over the Qt event loop: work runs on the GUI thread, one item
    at a time, in the order posted. post() may be called from any thread, and so may the timers,
    which are armed on the GUI thread (from another thread, once the loop picks up the request).
    Timers are precise to the millisecond, as the 1/30 s meter needs, and reach about 24.8 days.

    A modal dialog runs a nested event loop; a Hold, taken on the GUI thread for the dialog's
    life, keeps the model out of it: work and one-shot timers that come due meanwhile wait and
    run, in order, once the last hold ends, and the ticks of repeating timers are skipped.

    Make it on the GUI thread, after the QGuiApplication. Destroying it, on the GUI thread, drops
    the work still queued and stops every timer. Not copyable.
*/
class QtExecutor final : public Executor {
public:
    QtExecutor();
    ~QtExecutor() override;
    QtExecutor(const QtExecutor&) = delete;
    QtExecutor& operator=(const QtExecutor&) = delete;

    /** Holds the executor's work back while it lives. GUI thread only; must not outlive the executor. */
    class Hold {
    public:
        explicit Hold(QtExecutor& executor);
        ~Hold();
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;

    private:
        QtExecutor& executor_;
    };

    void post(Work work) override;
    [[nodiscard]] TimerHandle postAfter(double seconds, Work work) override;
    /** Throws std::invalid_argument for an interval that is not above 0. */
    [[nodiscard]] TimerHandle repeating(double seconds, Work work) override;

private:
    TimerHandle schedule(double seconds, bool repeat, Work work);
    void arm(double seconds, bool repeat, Work work, std::shared_ptr<std::atomic<bool>> cancelled);
    /** Runs the work now, or keeps it for the end of the holds. */
    void run(Work& work);

    int holds_ = 0;
    std::vector<Work> waiting_;

    /** Lives on the GUI thread; queued work and timers belong to it and end with it. */
    std::unique_ptr<QObject> context_;
};

} // namespace tolvane
