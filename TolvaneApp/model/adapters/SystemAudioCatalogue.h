#pragma once

#include "model/ports/AudioCatalogue.h"

namespace tolvane {

/** The catalogue of the process's audio system, as the core reads it. */
class SystemAudioCatalogue final : public AudioCatalogue {
public:
    std::vector<AudioDevice> inputDevices() override;
    std::optional<AudioDevice> device(const std::string& uid) override;
    std::vector<AudioProcess> processes() override;
    std::optional<AudioProcess> process(const std::string& bundleID) override;
};

} // namespace tolvane
