// Microphone access: the members of AppModel that settle the permission once per run, keep it
// current, and start the first detection.

#include "model/AppModel.h"

#include "model/MicrophoneExplainer.h"
#include "model/TraceMessages.h"

namespace tolvane {

void AppModel::beginListening() {
    if (isSample_ || listening_)
        return;
    setListening(true);
    // The listening holds the model: the question may wait on the user for as long as it takes.
    executor_.post([self = shared_from_this()] { self->askForMicrophone(); });
}

void AppModel::askForMicrophone() {
    auto request = [self = shared_from_this()] {
        self->services_.microphone->requestAccess(
            [self](bool granted) { self->microphoneAnswered(granted); });
    };
    if (services_.microphone->status() == MicrophoneAuthority::Status::notDetermined)
        services_.prompts->alert(microphoneExplainer(), [request](Prompts::Answer) { request(); });
    else
        request();
}

void AppModel::microphoneAnswered(bool granted) {
    setMicrophoneAllowed(granted);
    setAccessDecided(true);
    trace([granted] { return TraceMessages::microphone(granted); });
    detectSources(true);
}

void AppModel::refreshMicrophoneAccess() {
    const auto status = services_.microphone->status();
    // Not asked yet counts as allowed: nothing has been refused.
    const bool allowed =
        status != MicrophoneAuthority::Status::restricted && status != MicrophoneAuthority::Status::denied;
    if (allowed == microphoneAllowed_)
        return;
    setMicrophoneAllowed(allowed);
    runPreflight(std::nullopt);
}

} // namespace tolvane
