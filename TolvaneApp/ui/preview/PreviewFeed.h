#pragma once

#include "capture/Capture.h"
#include "model/MeterLevels.h"
#include "support/Executor.h"

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tolvane {

/**
    Feeds the preview window until the main window shows the model's own pre-take meter: listens
    to one input device of the process's audio system and 30 times a second turns its peaks into
    MeterLevels and a 600-value history, then calls the listener. A plain reading: each level is
    the last tick's peak, a hold the highest level of the last 1.5 s, and the clip lamp stays lit
    for 3 s after a peak at -0.1 dB or above.

    Starts listening when made (throws CaptureError when the device cannot be opened) and stops
    when destroyed. Executor thread only; the listener runs there.
*/
class PreviewFeed {
public:
    using Listener = std::function<void(const MeterLevels& levels, const std::vector<float>& history)>;

    PreviewFeed(const std::string& deviceUID, Executor& executor, Listener listener);
    ~PreviewFeed();
    PreviewFeed(const PreviewFeed&) = delete;
    PreviewFeed& operator=(const PreviewFeed&) = delete;

    const std::string& deviceName() const { return capture_->device().name; }

private:
    void tick();

    std::unique_ptr<Capture> capture_;
    Listener listener_;
    std::deque<float> recentLeft_;
    std::deque<float> recentRight_;
    int clipTicksLeft_ = 0;
    std::vector<float> history_;
    TimerHandle timer_;
};

} // namespace tolvane
