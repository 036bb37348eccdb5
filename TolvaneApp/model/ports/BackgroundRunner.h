#pragma once

#include "model/Outcome.h"
#include "support/Executor.h"

#include <functional>
#include <memory>

namespace tolvane {

/**
    Runs blocking work away from the executor: starting and stopping the recorder, overviews,
    exports, tags, uploads, update checks. A job starts at once, beside any job already running, so a
    long upload never holds up the start of a take. The model never touches its fields from a job:
    run() hands the job's outcome back to the executor, where the model applies it.

    start() may be called from any thread. Jobs given to start() must not throw; run() keeps what
    its work throws in the outcome instead. The executor given to run() must outlive the job.
*/
class BackgroundRunner {
public:
    using Job = std::function<void()>;

    virtual ~BackgroundRunner() = default;
    virtual void start(Job job) = 0;

    /** Runs `work` in the background, then posts `done` with its Outcome to `executor`. */
    template <class Work, class Done>
    void run(Executor& executor, Work work, Done done) {
        start([&executor, work = std::move(work), done = std::move(done)]() mutable {
            auto outcome = OutcomeOf<Work>::of(work);
            executor.post([done = std::move(done), outcome = std::move(outcome)]() mutable {
                done(std::move(outcome));
            });
        });
    }
};

} // namespace tolvane
