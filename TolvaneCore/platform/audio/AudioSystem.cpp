/*
 * Picks the shared audio system: a scoped override held in one atomic pointer wins.
 */
#include "platform/audio/AudioSystem.h"

#include "platform/audio/AudioBackends.h"

#include <atomic>

namespace tolvane {

namespace {

std::atomic<AudioSystem*> scoped{nullptr};

} // namespace

AudioSystem& AudioSystem::shared() {
    if (auto* system = scoped.load())
        return *system;
    // A function-local static, built once, at the first call that finds no scope.
    static const std::unique_ptr<AudioSystem> process = AudioBackends::makeProcessSystem();
    return *process;
}

ScopedAudioSystem::ScopedAudioSystem(AudioSystem& system) : previous_(scoped.exchange(&system)) {}

ScopedAudioSystem::~ScopedAudioSystem() {
    scoped.store(previous_);
}

} // namespace tolvane
