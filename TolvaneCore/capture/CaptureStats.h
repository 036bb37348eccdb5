#pragma once

#include "support/Json.h"

#include <cstdint>
#include <optional>

namespace tolvane {

/**
    The statistics of one capture: what the device delivered, the gaps in its clock, the peak, and
    whether the take file holds everything. Stored inside the recorder's state files; the last five
    fields came later and are optional, so older files still load.
*/
struct CaptureStats {
    double sampleRate = 0; ///< nominal rate read when the capture was opened; 0 when unknown
    std::int64_t channels = 0;
    std::int64_t frames = 0;
    std::int64_t discontinuities = 0;
    std::int64_t lostFrames = 0;
    std::int64_t overflowFrames = 0;
    double audioSpan = 0; ///< seconds of audio between the first and the latest callback
    double hostSpan = 0;  ///< seconds of host clock over the same callbacks
    float peak = 0;       ///< linear, 1.0 = full scale
    bool deviceLost = false;
    bool sampleRateChanged = false;
    std::optional<std::int64_t> writeErrors;      ///< absent without a file
    std::optional<std::int64_t> fileFrames;       ///< frames read back from the finished file
    std::optional<bool> clockChecked;             ///< the gap check ran at least once
    std::optional<bool> steadyTone;               ///< the first channel carried a steady tone (timecode)
    std::optional<std::int64_t> droppedCallbacks; ///< callbacks whose buffers were unusable

    /** Frames missing from the file; absent until the file was read back. */
    std::optional<std::int64_t> missingFrames() const;
    /** The take file cannot be trusted to hold every delivered frame. */
    bool writeFailed() const;
    double seconds() const;
    /** How far the device clock ran from the host clock, in percent. */
    double deviationPercent() const;
    float peakDB() const;
};

void to_json(JsonValue& json, const CaptureStats& stats);
/** Throws JsonError when a required key is missing or any value has the wrong kind. */
void from_json(const JsonValue& json, CaptureStats& stats);

} // namespace tolvane
