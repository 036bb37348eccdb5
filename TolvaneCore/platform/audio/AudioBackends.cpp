#include "platform/audio/AudioBackends.h"

#include "platform/audio/pulse/PulseAudioSystem.h"
#include "platform/audio/sim/SimAudioSystem.h"

#include <cstdio>
#include <cstdlib>

namespace tolvane {

bool AudioBackends::usesSoundServer() {
    const char* scenario = std::getenv("TOLVANE_SIM_AUDIO");
    return scenario == nullptr || *scenario == '\0';
}

std::unique_ptr<AudioSystem> AudioBackends::makeProcessSystem() {
    if (!usesSoundServer()) {
        const char* scenario = std::getenv("TOLVANE_SIM_AUDIO");
        try {
            return SimAudioSystem::fromScenarioFile(scenario);
        } catch (const std::exception& error) {
            // The run was set up for a machine it cannot have. Going on without it would record the
            // wrong hardware, and throwing would escape from queries that promise not to throw.
            std::fprintf(stderr, "TOLVANE_SIM_AUDIO: %s\n", error.what());
            std::fflush(nullptr);
            // At once: other threads may be running, so no static teardown under them.
            std::_Exit(EXIT_FAILURE);
        }
    }
    return std::make_unique<PulseAudioSystem>();
}

} // namespace tolvane
