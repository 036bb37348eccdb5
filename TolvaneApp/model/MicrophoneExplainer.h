#pragma once

#include "model/ports/Prompts.h"

namespace tolvane {

/**
    The alert shown before the system first asks for microphone access, saying why it asks; built
    here once for the model and the snapshot renderer's "microphone" scene. One button.
*/
Prompts::Alert microphoneExplainer();

} // namespace tolvane
