#pragma once

#include "platform/audio/AudioObject.h"
#include "sources/AudioDevice.h"
#include "sources/AudioProcess.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tolvane {

/**
    The processes the audio system knows, as plain records, read afresh from the shared
    AudioSystem on every call. Nothing throws; what cannot be read takes the defaults AudioProcess
    names. Any thread may call.
*/
namespace AudioProcesses {

/**
    Every process of the system's list, sorted by name in the current locale's order ignoring
    case, and by pid where names compare the same.
*/
std::vector<AudioProcess> all();
/** The processes of all() that play, in the same order. */
std::vector<AudioProcess> playing();
std::optional<AudioProcess> process(std::int32_t pid);
std::optional<AudioObjectID> objectID(std::int32_t pid);
/**
    The best process with this application identifier (case ignored): the first in all() order
    that plays, else the first.
*/
std::optional<AudioProcess> process(const std::string& bundleID);
/** The devices a process object plays to, in the system's order. */
std::vector<AudioDevice> outputDevices(AudioObjectID process);
/** One process object as a record; none when its pid cannot be read or is below 1. */
std::optional<AudioProcess> describe(AudioObjectID process);

} // namespace AudioProcesses
} // namespace tolvane
