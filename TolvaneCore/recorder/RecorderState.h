#pragma once

#include "capture/CaptureStats.h"
#include "platform/files/TakeFormat.h"
#include "support/Iso8601.h"
#include "support/Json.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tolvane {

/**
    What the recorder tool publishes about its take: in recorder.json while it runs, and in
    last-take.json, with the final statistics and why it ended the take by itself, when it ends.
    The application reads it to find, show and stop the take. A plain value stored as JSON (keys
    sorted, dates ISO 8601 without fractions); it has no equality on purpose.
*/
struct RecorderState {
    std::int32_t pid = 0;
    std::string path;                   ///< the take file, as given to the tool with "--out"
    std::string deviceUID;              ///< the source's text form (SourceRef::description())
    std::string deviceName;             ///< the source's display name
    std::vector<std::int64_t> channels; ///< recorded input channels, 1-based
    TakeFormat format = TakeFormat::caf;
    SystemTime startedAt;
    std::optional<CaptureStats> stats;
    /** When its process started (seconds since 1970): tells it from a later process with its pid. */
    std::optional<double> processStart;
    /**
        The kernel's boot time processStart was measured from (seconds since 1970): measured from
        it again, the live process's start cannot move when the wall clock is stepped during the
        take. Files of older builds have none.
    */
    std::optional<std::int64_t> bootTime;
    /** Why the tool ended the take by itself ("disk-full", "source-quit", …); none after SIGINT. */
    std::optional<std::string> endedBecause;

    RecorderState() = default;
    /** The state of the process `pid`, with its start time read from the process table. */
    RecorderState(std::int32_t pid, std::string path, std::string deviceUID, std::string deviceName,
                  std::vector<std::int64_t> channels, TakeFormat format, SystemTime startedAt,
                  std::optional<CaptureStats> stats = std::nullopt);

    /**
        The recorder is alive: its pid is 2 or more, the process exists and started when
        processStart says (within a millisecond), measured from the stored boot time or, in a file
        without one, from the kernel's boot time now. A zombie counts as gone.
    */
    bool isRunning() const;
    /** The same with `bootTimeNow` for the kernel's boot time now. */
    bool isRunning(std::optional<std::int64_t> bootTimeNow) const;
};

void to_json(JsonValue& json, const RecorderState& state);
/**
    The seven keys from "pid" to "startedAt" are required; a missing key or a value of the wrong
    kind (another format than "caf" or "wav", a pid beyond 32 bits) throws JsonError. Unknown keys
    are ignored.
*/
void from_json(const JsonValue& json, RecorderState& state);

} // namespace tolvane
