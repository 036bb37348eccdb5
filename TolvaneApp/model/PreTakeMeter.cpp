// The pre-take level meter: the members of AppModel that open the chosen source without a file and
// turn its peaks into levels, held peaks, the clip lamp, the history and the preflight's level.

#include "model/AppModel.h"

#include "model/LevelHistory.h"
#include "model/TraceMessages.h"
#include "support/Decibels.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>

namespace tolvane {
namespace {

constexpr double tickSeconds = 1.0 / 30;
constexpr float floorDB = -60;
/** 26 dB a second at 30 ticks a second, for the shown levels and for a hold that has expired. */
constexpr float fallPerTick = 0.8666667f;
constexpr double holdSeconds = 1.5;
constexpr float clipThreshold = -0.1f;
constexpr std::chrono::seconds clipLampTime{3};
constexpr double preflightWindowSeconds = 3.0;

/** While this variable is present the meter shows a made-up beat, for demonstrations and screenshots. */
constexpr const char* demoSwitch = "TOLVANE_DEMO";
/** One beat at 126 beats a minute. */
constexpr double demoBeat = 60.0 / 126;
/** 2001-01-01T00:00:00Z in seconds since 1970: where the pulse's phase is counted from. */
constexpr double referenceDate = 978307200;

double secondsSince(SystemTime later, SystemTime earlier) {
    return std::chrono::duration<double>(later - earlier).count();
}

double secondsSinceReferenceDate(SystemTime time) {
    return std::chrono::duration<double>(time.time_since_epoch()).count() - referenceDate;
}

/** Each beat jumps to about 0.42 and falls toward 0.22, with a small wobble; the right is 7 % lower. */
Capture::ChannelPeaks demoPulse(const Clock& clock) {
    const double t = secondsSinceReferenceDate(clock.now());
    const auto left = static_cast<float>(std::sin(t * 9.0) * 0.03 +
                                         (std::exp((std::fmod(t, demoBeat) / demoBeat) * -5.0) * 0.2 + 0.22));
    return {left, left * 0.93f};
}

/** A held peak after one tick: raised at once, kept for the hold time, then falling but never below the level
 * shown. */
float heldPeak(float hold, float level, float shown, SystemTime& raisedAt, SystemTime now, bool& raised) {
    if (hold <= level) {
        raisedAt = now;
        raised = true;
        return level;
    }
    if (secondsSince(now, raisedAt) > holdSeconds)
        return std::max(shown, hold - fallPerTick);
    return hold;
}

} // namespace

void AppModel::retainMeter() {
    if (isSample_)
        return;
    setMeterUsers(meterUsers_ + 1);
    if (meterUsers_ == 1)
        startMeter();
}

void AppModel::releaseMeter() {
    if (isSample_)
        return;
    setMeterUsers(std::max<std::int64_t>(meterUsers_ - 1, 0));
    if (meterUsers_ == 0)
        stopMeter();
}

void AppModel::startMeter() {
    stopMeter();
    if (!selected_)
        return;
    try {
        auto capture = services_.captures->openSource(*selected_, std::nullopt, channelPair(*selected_),
                                                      std::nullopt, TakeFormat::caf);
        capture->start();
        setMeter(std::move(capture));
        setWindowPeak(floorDB);
        setWindowStart(clock_.now());
    } catch (const std::exception&) {
        trace([error = std::current_exception()] { return TraceMessages::meter(error); });
        showError("Tolvane cannot listen to " + sourceName() + ". Reconnect it, or pick another source.");
    }
    setMeterTimer(executor_.repeating(tickSeconds, [weak = weak_from_this()] {
        if (const auto model = weak.lock())
            model->meterTick();
    }));
}

void AppModel::reopenMeterOnReturnedDevice() {
    if (meterUsers_ == 0 || !selected_ || selected_->kind != SourceRef::Kind::device)
        return;
    // The sound server ends the meter's stream with its device; a device that comes back under the
    // same UID is a new one, which only a new capture hears. A meter that still hears keeps its levels.
    if (meter_ && !meter_->deviceLost())
        return;
    if (isPresent(*selected_))
        startMeter();
}

void AppModel::stopMeter() {
    setMeterTimer({});
    if (meter_)
        meter_->stop();
    setMeter(nullptr);
    setLevels(MeterLevels{});
    setHistory(std::vector<float>(history_.size(), floorDB));
}

void AppModel::meterTick() {
    if (!meter_)
        return;
    auto peaks = meter_->takeChannelPeaks();
    if (services_.environment->has(demoSwitch))
        peaks = demoPulse(clock_);
    const float left = std::max(decibels(peaks.left), floorDB);
    const float right = std::max(decibels(peaks.right), floorDB);
    const SystemTime now = clock_.now();

    MeterLevels next;
    next.left = std::max(left, levels_.left - fallPerTick);
    next.right = std::max(right, levels_.right - fallPerTick);
    HoldDates raisedAt = holdSince_;
    bool raised = false;
    next.holdLeft = heldPeak(levels_.holdLeft, left, next.left, raisedAt.left, now, raised);
    next.holdRight = heldPeak(levels_.holdRight, right, next.right, raisedAt.right, now, raised);
    if (raised)
        setHoldSince(raisedAt);

    const float peak = std::max(left, right);
    if (peak >= clipThreshold)
        setClipUntil(now + clipLampTime);
    next.clipped = now < clipUntil_;
    setLevels(next);

    setHistory(LevelHistory::advanced(history_, peak));

    setWindowPeak(std::max({windowPeak_, left, right}));
    if (secondsSince(now, windowStart_) >= preflightWindowSeconds) {
        runPreflight(windowPeak_);
        setWindowPeak(floorDB);
        setWindowStart(now);
    }
}

std::optional<std::vector<int>> AppModel::channelPair(const SourceRef& source) const {
    const auto found = firstChannel_.find(source.id);
    // A stored number too large for a channel would overflow; no device has that many inputs anyway.
    if (found == firstChannel_.end() || found->second <= 1 ||
        found->second >= std::numeric_limits<int>::max())
        return std::nullopt;
    const std::int64_t first = found->second;
    if (source.kind == SourceRef::Kind::device)
        if (const auto device = services_.audio->device(source.id);
            device && device->inputChannels < first + 1)
            return std::nullopt;
    return std::vector<int>{static_cast<int>(first), static_cast<int>(first + 1)};
}

} // namespace tolvane
