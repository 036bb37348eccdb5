/*
 * Starts a capture on one device and ticks on a repeating executor timer, turning the capture's
 * channel peaks into levels, holds, a clip lamp and a scrolling history for the listener. The
 * destructor cancels the timer before it stops the capture.
 */
#include "ui/preview/PreviewFeed.h"

#include "model/LevelHistory.h"
#include "support/Decibels.h"

#include <algorithm>

namespace tolvane {
namespace {

constexpr double tickSeconds = 1.0 / 30;
constexpr std::size_t holdTicks = 45;
constexpr int clipLampTicks = 90;
constexpr float clipThreshold = -0.1f;
constexpr std::size_t historyLength = 600;

// Converts a peak to decibels and clamps it at -60, the same floor the history starts filled with.
float floored(float peak) {
    return std::max(decibels(peak), -60.0f);
}

// recent keeps at most holdTicks levels, and the hold is their maximum. For example, 45 ticks at
// 30 per second is 1.5 s.
float remember(std::deque<float>& recent, float level) {
    recent.push_back(level);
    if (recent.size() > holdTicks)
        recent.pop_front();
    return *std::max_element(recent.begin(), recent.end());
}

} // namespace

PreviewFeed::PreviewFeed(const std::string& deviceUID, Executor& executor, Listener listener)
    : capture_(std::make_unique<Capture>(deviceUID, std::nullopt, std::nullopt, TakeFormat::caf, executor)),
      listener_(std::move(listener)), history_(historyLength, -60.0f) {
    capture_->start();
    timer_ = executor.repeating(tickSeconds, [this] { tick(); });
}

PreviewFeed::~PreviewFeed() {
    timer_.cancel();
    capture_->stop();
}

void PreviewFeed::tick() {
    const auto peaks = capture_->takeChannelPeaks();
    const float left = floored(peaks.left);
    const float right = floored(peaks.right);
    const float loudest = std::max(left, right);
    // A peak at or above -0.1 dB resets the lamp to 90 ticks (3 s at 30 per second). Otherwise the
    // count drops by one per tick and stops at 0.
    clipTicksLeft_ = loudest >= clipThreshold ? clipLampTicks : std::max(clipTicksLeft_ - 1, 0);
    const MeterLevels levels{left, right, remember(recentLeft_, left), remember(recentRight_, right),
                             clipTicksLeft_ > 0};
    history_ = LevelHistory::advanced(std::move(history_), loudest);
    listener_(levels, history_);
}

} // namespace tolvane
