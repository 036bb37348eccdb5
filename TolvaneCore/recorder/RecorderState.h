#pragma once

#include "capture/CaptureStats.h"
#include "platform/files/TakeFormat.h"
#include "support/Iso8601.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tolvane {

/**
    A running or finished take as the recorder tool describes it in "recorder.json" and
    "last-take.json": the tool's process, the take file, the source and the latest statistics. A
    plain record without equality: two reads of a running take differ in their statistics.
*/
struct RecorderState {
    std::int32_t pid = 0;
    std::string path;       ///< the take file's path
    std::string deviceUID;  ///< the source in SourceRef's text form
    std::string deviceName; ///< the source's display name
    std::vector<std::int64_t> channels;
    TakeFormat format = TakeFormat::caf;
    SystemTime startedAt;
    std::optional<CaptureStats> stats;
    std::optional<double> processStart; ///< the tool's process start time, seconds since 1970
    std::optional<std::string> endedBecause;
};

} // namespace tolvane
