#include "platform/audio/AudioSystem.h"

#include "platform/audio/sim/SimAudioSystem.h"

#include <atomic>
#include <cstdlib>
#include <memory>

namespace tolvane {

namespace {

std::atomic<AudioSystem*> scoped{nullptr};

std::unique_ptr<AudioSystem> makeProcessAudioSystem() {
    if (const char* scenario = std::getenv("TOLVANE_SIM_AUDIO"); scenario && *scenario)
        return SimAudioSystem::fromScenarioFile(scenario);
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
