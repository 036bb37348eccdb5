#pragma once

#include "support/Json.h"

#include <cstdint>
#include <optional>
#include <string>

namespace tolvane {

/** An application the audio system knows: one that plays, or may play, sound. */
struct AudioProcess {
    std::int32_t pid = 0;
    std::optional<std::string> bundleID; ///< the application identifier; absent when unknown or empty
    std::string name;                    ///< the application's name, else its identifier, else the pid
    bool isPlaying = false;

    bool operator==(const AudioProcess&) const = default;
};

void to_json(JsonValue& json, const AudioProcess& process);
void from_json(const JsonValue& json, AudioProcess& process);

} // namespace tolvane
