/*
 * Turns the quit question into a yes-or-no answer. With no take, the answer is to quit. Otherwise
 * the index ask() returns is read as a Button, and Stop and Save stops the take synchronously
 * through the recorder link.
 */
#include "ui/shell/QuitConfirmation.h"

#include "model/AppModel.h"

namespace tolvane {

Prompts::Alert QuitConfirmation::alert() {
    // The button titles are listed in the order stopAndSave, keepRecording, cancel, so the index
    // ask() returns maps straight onto Button.
    return {"A take is recording",
            "Stop and save it, or keep recording without the window. Open Tolvane again to stop it later.",
            {"Stop and Save", "Keep Recording", "Cancel"},
            std::nullopt,
            std::nullopt};
}

Prompts::Alert QuitConfirmation::stopFailedAlert(const std::string& reason) {
    return {"The take did not stop",
            reason + "\n\nThe take goes on recording. Try again, or keep recording without the window.",
            {"OK"},
            std::nullopt,
            std::nullopt};
}

bool QuitConfirmation::isStillSaving(const std::exception& error) {
    // Recognises the recorder tool's error by a phrase in its message. If that wording changes, a
    // take that is still saving counts as a failed stop.
    return std::string_view(error.what()).find("is still finalizing") != std::string_view::npos;
}

bool QuitConfirmation::confirm(const AppModel* model, RecorderLink& recorder, const Ask& ask,
                               const Tell& tell) {
    if (model == nullptr || !model->recorder())
        return true;
    switch (ask(alert())) {
    case stopAndSave:
        try {
            // Blocks the calling thread for up to stopTimeout, which is 15 seconds.
            recorder.stop(stopTimeout);
            return true;
        } catch (const std::exception& error) {
            if (isStillSaving(error))
                return true;
            tell(stopFailedAlert(error.what()));
            return false;
        }
    case keepRecording:
        return true;
    // Cancel, or any index other than the first two, keeps the application open.
    default:
        return false;
    }
}

} // namespace tolvane
