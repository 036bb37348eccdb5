/*
 * Writes an AudioProcess as JSON, leaving bundleID out when absent, and reads it back with the pid
 * range-checked.
 */
#include "sources/AudioProcess.h"

#include <limits>

namespace tolvane {

void to_json(JsonValue& json, const AudioProcess& p) {
    json = JsonValue{{"pid", p.pid}, {"name", p.name}, {"isPlaying", p.isPlaying}};
    if (p.bundleID)
        json["bundleID"] = *p.bundleID;
}

void from_json(const JsonValue& json, AudioProcess& p) {
    Json::object(json, "audio process");
    const auto pid = Json::integer(json, "pid");
    // Json::integer reads 64 bits, so a pid beyond int32 is rejected here instead of being cut by
    // the cast. For example, 4294967296 would become 0.
    if (pid < std::numeric_limits<std::int32_t>::min() || pid > std::numeric_limits<std::int32_t>::max())
        throw JsonError("pid is not a 32-bit integer");
    p.pid = static_cast<std::int32_t>(pid);
    // An absent key reads as none, matching what to_json leaves out.
    p.bundleID = Json::optionalString(json, "bundleID");
    p.name = Json::string(json, "name");
    p.isPlaying = Json::boolean(json, "isPlaying");
}

} // namespace tolvane
