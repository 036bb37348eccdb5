#include "capture/CaptureStats.h"

#include "capture/Decibels.h"

#include <algorithm>
#include <limits>

namespace tolvane {
namespace {

/** frames − fileFrames without overflowing on absurd stored values. */
std::int64_t framesShort(std::int64_t frames, std::int64_t fileFrames) {
    std::int64_t difference;
    if (__builtin_sub_overflow(frames, fileFrames, &difference))
        return fileFrames < 0 ? std::numeric_limits<std::int64_t>::max()
                              : std::numeric_limits<std::int64_t>::min();
    return difference;
}

} // namespace

std::optional<std::int64_t> CaptureStats::missingFrames() const {
    if (!fileFrames)
        return std::nullopt;
    return std::max<std::int64_t>(framesShort(frames, *fileFrames), 0);
}

bool CaptureStats::writeFailed() const {
    return (writeErrors && *writeErrors > 0) || (fileFrames && framesShort(frames, *fileFrames) > 0) ||
           overflowFrames > 0 || (droppedCallbacks && *droppedCallbacks > 0);
}

double CaptureStats::seconds() const {
    return sampleRate > 0 ? static_cast<double>(frames) / sampleRate : 0;
}

double CaptureStats::deviationPercent() const {
    return hostSpan > 0 ? (audioSpan - hostSpan) / hostSpan * 100 : 0;
}

float CaptureStats::peakDB() const {
    return decibels(peak);
}

void to_json(JsonValue& json, const CaptureStats& s) {
    json = JsonValue::object();
    json["sampleRate"] = Json::finite(s.sampleRate);
    json["channels"] = s.channels;
    json["frames"] = s.frames;
    json["discontinuities"] = s.discontinuities;
    json["lostFrames"] = s.lostFrames;
    json["overflowFrames"] = s.overflowFrames;
    json["audioSpan"] = Json::finite(s.audioSpan);
    json["hostSpan"] = Json::finite(s.hostSpan);
    json["peak"] = Json::finite32(s.peak);
    json["deviceLost"] = s.deviceLost;
    json["sampleRateChanged"] = s.sampleRateChanged;
    if (s.writeErrors)
        json["writeErrors"] = *s.writeErrors;
    if (s.fileFrames)
        json["fileFrames"] = *s.fileFrames;
    if (s.clockChecked)
        json["clockChecked"] = *s.clockChecked;
    if (s.steadyTone)
        json["steadyTone"] = *s.steadyTone;
    if (s.droppedCallbacks)
        json["droppedCallbacks"] = *s.droppedCallbacks;
}

void from_json(const JsonValue& json, CaptureStats& s) {
    Json::object(json, "capture statistics");
    s.sampleRate = Json::number(json, "sampleRate");
    s.channels = Json::integer(json, "channels");
    s.frames = Json::integer(json, "frames");
    s.discontinuities = Json::integer(json, "discontinuities");
    s.lostFrames = Json::integer(json, "lostFrames");
    s.overflowFrames = Json::integer(json, "overflowFrames");
    s.audioSpan = Json::number(json, "audioSpan");
    s.hostSpan = Json::number(json, "hostSpan");
    s.peak = Json::number32(json, "peak");
    s.deviceLost = Json::boolean(json, "deviceLost");
    s.sampleRateChanged = Json::boolean(json, "sampleRateChanged");
    s.writeErrors = Json::optionalInteger(json, "writeErrors");
    s.fileFrames = Json::optionalInteger(json, "fileFrames");
    s.clockChecked = Json::optionalBoolean(json, "clockChecked");
    s.steadyTone = Json::optionalBoolean(json, "steadyTone");
    s.droppedCallbacks = Json::optionalInteger(json, "droppedCallbacks");
}

} // namespace tolvane
