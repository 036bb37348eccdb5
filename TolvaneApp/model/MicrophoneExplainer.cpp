/*
 * Builds the one-button alert explaining that every audio input, USB interfaces and controllers
 * included, counts as a microphone.
 */
#include "model/MicrophoneExplainer.h"

namespace tolvane {

Prompts::Alert microphoneExplainer() {
    return {"Tolvane needs to hear your audio input",
            "Every input counts as a microphone, also a USB interface or a DJ controller. If your "
            "computer asks for microphone access next, allow it.",
            {"Continue"},
            std::nullopt};
}

} // namespace tolvane
