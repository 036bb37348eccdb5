#pragma once

#include "support/Json.h"

#include <cstdint>
#include <string>

namespace tolvane {

/** One audio device as the system describes it at the moment it was asked. */
struct AudioDevice {
    std::string uid;
    std::string name;                ///< the UID when the name cannot be read
    std::string transport;           ///< "usb", "built-in", "bluetooth", … or "other"
    std::int64_t inputChannels = 0;  ///< over all input streams
    std::int64_t outputChannels = 0; ///< over all output streams
    double sampleRate = 0;           ///< nominal rate in Hz; 0 when it cannot be read
    std::string inputTerminal;       ///< "microphone", "line", "digital" or "unknown"

    bool hasInput() const { return inputChannels > 0; }
    bool operator==(const AudioDevice&) const = default;
};

void to_json(JsonValue& json, const AudioDevice& device);
/** All seven keys are required. */
void from_json(const JsonValue& json, AudioDevice& device);

} // namespace tolvane
