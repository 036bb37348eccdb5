#pragma once

#include "model/ports/Prompts.h"

namespace tolvane {

/**
    The alert shown before microphone access is first asked for (Linux grants it without asking), saying
    what to check when an input is silent; built here once for the model and the snapshot renderer's
    "microphone" scene. One button.
*/
Prompts::Alert microphoneExplainer();

} // namespace tolvane
