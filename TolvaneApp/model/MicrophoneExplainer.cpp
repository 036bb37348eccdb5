#include "model/MicrophoneExplainer.h"

namespace tolvane {

Prompts::Alert microphoneExplainer() {
    return {"Tolvane needs to hear your audio input",
            "Tolvane listens to every audio input, a USB interface or a DJ controller included. Linux needs "
            "no permission for that. If an input delivers silence, check in the sound settings that it is "
            "there and not muted.",
            {"Continue"},
            std::nullopt};
}

} // namespace tolvane
