#pragma once

#include "platform/audio/AudioObject.h"
#include "sources/AudioDevice.h"

#include <optional>
#include <string>
#include <vector>

namespace tolvane {

/**
    The machine's audio devices as plain records, read afresh from the shared AudioSystem on every
    call: nothing is cached or watched here. Nothing throws; what cannot be read takes the
    defaults AudioDevice names. Any thread may call.
*/
namespace AudioHardware {

/** Every device of the system's list, in its order; devices without a readable UID are left out. */
std::vector<AudioDevice> devices();
/** The devices with input channels, in the same order. */
std::vector<AudioDevice> inputDevices();
std::optional<AudioDevice> device(const std::string& uid);
std::optional<AudioObjectID> deviceID(const std::string& uid);
std::optional<std::string> defaultInputUID();
/** One device object as a record; none when its UID cannot be read. */
std::optional<AudioDevice> describe(AudioObjectID device);

} // namespace AudioHardware
} // namespace tolvane
