/*
 * Forwards each catalogue query unchanged to the static AudioHardware and AudioProcesses
 * functions. Nothing is cached or filtered here, so results are exactly what those functions give.
 */
#include "model/adapters/SystemAudioCatalogue.h"

#include "sources/AudioHardware.h"
#include "sources/AudioProcesses.h"

namespace tolvane {

std::vector<AudioDevice> SystemAudioCatalogue::inputDevices() {
    return AudioHardware::inputDevices();
}

std::optional<AudioDevice> SystemAudioCatalogue::device(const std::string& uid) {
    return AudioHardware::device(uid);
}

std::vector<AudioProcess> SystemAudioCatalogue::processes() {
    return AudioProcesses::all();
}

std::optional<AudioProcess> SystemAudioCatalogue::process(const std::string& bundleID) {
    return AudioProcesses::process(bundleID);
}

} // namespace tolvane
