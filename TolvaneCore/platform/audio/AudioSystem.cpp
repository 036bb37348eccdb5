#include "platform/audio/AudioSystem.h"

#include "platform/audio/sim/SimAudioSystem.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace tolvane {

namespace {

std::atomic<AudioSystem*> scoped{nullptr};

std::unique_ptr<AudioSystem> makeProcessAudioSystem() {
    if (const char* scenario = std::getenv("TOLVANE_SIM_AUDIO"); scenario && *scenario) {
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
    // Until the sound server's backend exists, the process sees a machine without audio hardware.
    return std::make_unique<SimAudioSystem>();
}

} // namespace

AudioSystem& AudioSystem::shared() {
    if (auto* system = scoped.load())
        return *system;
    static const std::unique_ptr<AudioSystem> process = makeProcessAudioSystem();
    return *process;
}

ScopedAudioSystem::ScopedAudioSystem(AudioSystem& system) : previous_(scoped.exchange(&system)) {}

ScopedAudioSystem::~ScopedAudioSystem() {
    scoped.store(previous_);
}

} // namespace tolvane
