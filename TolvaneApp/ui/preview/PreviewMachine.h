#pragma once

#include "platform/audio/sim/SimAudioSystem.h"

#include <memory>

namespace tolvane {

/**
    The simulated machine the preview listens to when no scenario file is named: one USB deck,
    "Preview deck", playing a steady level on the right and, on the left, a level that clips for
    a moment every five seconds, so silence, good level, hold and the clip lamp all show. Its audio
    plays in real time until the system is destroyed.
*/
namespace PreviewMachine {

std::unique_ptr<SimAudioSystem> make();

} // namespace PreviewMachine
} // namespace tolvane
