#include "model/MicrophoneExplainer.h"

namespace tolvane {

Prompts::Alert microphoneExplainer() {
    return {"Tolvane needs to hear your audio input",
            "Linux calls every input a microphone, so it asks for microphone access next.",
            {"Continue"},
            std::nullopt};
}

} // namespace tolvane
