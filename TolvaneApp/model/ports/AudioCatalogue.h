#pragma once

#include "sources/AudioDevice.h"
#include "sources/AudioProcess.h"

#include <optional>
#include <string>
#include <vector>

namespace tolvane {

/**
    The audio devices and processes present now, read afresh on every call (the core's
    AudioHardware and AudioProcesses). Never throws: what cannot be read is left out. Any thread.
*/
class AudioCatalogue {
public:
    virtual ~AudioCatalogue() = default;

    /** The present devices that have input channels, in the system's order. */
    virtual std::vector<AudioDevice> inputDevices() = 0;
    /** The present device with this UID, input or not. */
    virtual std::optional<AudioDevice> device(const std::string& uid) = 0;
    /** Every process the audio system knows. */
    virtual std::vector<AudioProcess> processes() = 0;
    /** The process of this application identifier (case ignored): the first that plays, else the first. */
    virtual std::optional<AudioProcess> process(const std::string& bundleID) = 0;
};

} // namespace tolvane
