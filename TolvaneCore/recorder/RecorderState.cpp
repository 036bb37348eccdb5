/*
 * Builds the state a recorder publishes, decides whether its process is still the one that wrote
 * it, and converts the state to and from JSON. The constructor reads the boot time once and
 * measures the process's start from it. isRunning() later measures that start again from the same
 * boot time, so a pid reused by a later process shows a different start. from_json fills a fresh
 * state and assigns it only after every key has been read, so a throw leaves the target unchanged.
 */
#include "recorder/RecorderState.h"

#include "recorder/ProcessLiveness.h"

#include <cmath>
#include <limits>

namespace tolvane {

RecorderState::RecorderState(std::int32_t pid, std::string path, std::string deviceUID,
                             std::string deviceName, std::vector<std::int64_t> channels, TakeFormat format,
                             SystemTime startedAt, std::optional<CaptureStats> stats)
    : pid(pid), path(std::move(path)), deviceUID(std::move(deviceUID)), deviceName(std::move(deviceName)),
      channels(std::move(channels)), format(format), startedAt(startedAt), stats(std::move(stats)) {
    // One reading of the boot time for both, so that their difference is the start since boot.
    if (const auto boot = ProcessLiveness::bootTime()) {
        processStart = ProcessLiveness::startTime(pid, *boot);
        // The boot time is kept only alongside a start time: when the process's start cannot be
        // read, both stay empty and isRunning() answers false.
        if (processStart)
            bootTime = boot;
    }
}

bool RecorderState::isRunning() const {
    // A state that stored its own boot time never consults the kernel's current one; only a state
    // without one reads the boot time now.
    return isRunning(bootTime ? bootTime : ProcessLiveness::bootTime());
}

bool RecorderState::isRunning(std::optional<std::int64_t> bootTimeNow) const {
    // Negative pids, 0 and 1 are refused before any lookup; without processStart there is nothing
    // to compare a live process with.
    if (pid < 2 || !ProcessLiveness::exists(pid) || !processStart)
        return false;
    const auto boot = bootTime ? bootTime : bootTimeNow;
    if (!boot)
        return false;
    const auto started = ProcessLiveness::startTime(pid, *boot);
    // Example: a stored start of 5000.2500 and a fresh reading of 5000.2504 differ by 0.0004 and
    // pass; a process started one second later under the same pid differs by 1 and fails.
    return started && std::fabs(*started - *processStart) < 0.001;
}

void to_json(JsonValue& json, const RecorderState& state) {
    JsonValue out = JsonValue::object();
    out["pid"] = state.pid;
    out["path"] = state.path;
    out["deviceUID"] = state.deviceUID;
    out["deviceName"] = state.deviceName;
    out["channels"] = state.channels;
    out["format"] = state.format;
    out["startedAt"] = Iso8601::format(state.startedAt);
    if (state.stats)
        out["stats"] = *state.stats;
    if (state.processStart)
        out["processStart"] = Json::finite(*state.processStart);
    if (state.bootTime)
        out["bootTime"] = *state.bootTime;
    if (state.endedBecause)
        out["endedBecause"] = *state.endedBecause;
    json = std::move(out);
}

void from_json(const JsonValue& json, RecorderState& state) {
    Json::object(json, "recorder state");
    const std::int64_t pid = Json::integer(json, "pid");
    // The range is checked on the 64-bit value before narrowing, because a pid of 4294967296 would
    // not survive the cast to 32 bits.
    if (pid < std::numeric_limits<std::int32_t>::min() || pid > std::numeric_limits<std::int32_t>::max())
        throw JsonError("pid is not a 32-bit integer");
    RecorderState read;
    read.pid = static_cast<std::int32_t>(pid);
    read.path = Json::string(json, "path");
    read.deviceUID = Json::string(json, "deviceUID");
    read.deviceName = Json::string(json, "deviceName");
    for (const auto& channel : Json::array(Json::member(json, "channels"), "channels"))
        read.channels.push_back(Json::asInteger(channel, "a channel"));
    read.format = Json::member(json, "format").get<TakeFormat>();
    const auto startedAt = Iso8601::parse(Json::string(json, "startedAt"));
    if (!startedAt)
        throw JsonError("startedAt is not an ISO 8601 date");
    read.startedAt = *startedAt;
    // The last four members are optional: a file without them decodes with them empty, as files
    // without bootTime do.
    if (const auto* stats = Json::optionalMember(json, "stats"))
        read.stats = stats->get<CaptureStats>();
    read.processStart = Json::optionalNumber(json, "processStart");
    read.bootTime = Json::optionalInteger(json, "bootTime");
    read.endedBecause = Json::optionalString(json, "endedBecause");
    state = std::move(read);
}

} // namespace tolvane
