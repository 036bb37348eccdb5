/*
 * Derives the figures shown for one capture from its stored counts and moves them to and from
 * JSON. The missing-frame count and the write-failure test both go through framesShort, so a
 * stored file length larger than the delivered count, or one large enough to overflow, never gives
 * a negative or wrapped result.
 */
#include "capture/CaptureStats.h"

#include "support/Decibels.h"

#include <algorithm>
#include <limits>

namespace tolvane {
namespace {

/** frames − fileFrames without overflowing on absurd stored values. */
std::int64_t framesShort(std::int64_t frames, std::int64_t fileFrames) {
    // On overflow, the sign of fileFrames decides the side: frames 2^63−1 minus fileFrames −1
    // saturates to the maximum.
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
    // A file longer than the delivery counts as nothing missing: 48000 delivered and 47000 in the
    // file gives 1000, while 49000 in the file gives 0.
    return std::max<std::int64_t>(framesShort(frames, *fileFrames), 0);
}

bool CaptureStats::writeFailed() const {
    // Absent optional counts never mark a failure, so a capture without a file fails only through
    // overflow frames or dropped callbacks.
    return (writeErrors && *writeErrors > 0) || (fileFrames && framesShort(frames, *fileFrames) > 0) ||
           overflowFrames > 0 || (droppedCallbacks && *droppedCallbacks > 0);
}

double CaptureStats::seconds() const {
    return sampleRate > 0 ? static_cast<double>(frames) / sampleRate : 0;
}

double CaptureStats::deviationPercent() const {
    // 10.001 s of audio over 10 s of host clock gives 0.01 percent; an empty host span gives 0.
    return hostSpan > 0 ? (audioSpan - hostSpan) / hostSpan * 100 : 0;
}

float CaptureStats::peakDB() const {
    return decibels(peak);
}

void to_json(JsonValue& json, const CaptureStats& s) {
    // Built aside: a value refused half-way must not leave a half-built object behind.
    JsonValue out = JsonValue::object();
    out["sampleRate"] = Json::finite(s.sampleRate);
    out["channels"] = s.channels;
    out["frames"] = s.frames;
    out["discontinuities"] = s.discontinuities;
    out["lostFrames"] = s.lostFrames;
    out["overflowFrames"] = s.overflowFrames;
    out["audioSpan"] = Json::finite(s.audioSpan);
    out["hostSpan"] = Json::finite(s.hostSpan);
    out["peak"] = Json::finite32(s.peak);
    out["deviceLost"] = s.deviceLost;
    out["sampleRateChanged"] = s.sampleRateChanged;
    // Optional fields are left out when absent rather than written with a value.
    if (s.writeErrors)
        out["writeErrors"] = *s.writeErrors;
    if (s.fileFrames)
        out["fileFrames"] = *s.fileFrames;
    if (s.clockChecked)
        out["clockChecked"] = *s.clockChecked;
    if (s.steadyTone)
        out["steadyTone"] = *s.steadyTone;
    if (s.droppedCallbacks)
        out["droppedCallbacks"] = *s.droppedCallbacks;
    json = std::move(out);
}

void from_json(const JsonValue& json, CaptureStats& s) {
    // Fields are assigned one at a time, so a throw part-way leaves the earlier ones already
    // replaced.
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
