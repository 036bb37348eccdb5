#pragma once

#include "model/ports/Prompts.h"
#include "model/ports/RecorderLink.h"

#include <exception>
#include <functional>
#include <string>

namespace tolvane {

class AppModel;

/**
    The question every way of quitting asks while a take records: stop and save it, keep it
    recording without the window, or stay. Stop and Save waits for the recorder tool on the
    calling thread, up to stopTimeout. A take still being saved at the time-out finishes by
    itself, so the application quits; a stop that failed otherwise leaves the take recording, so
    the error is shown and the application stays, where the take can still be seen and stopped.
*/
struct QuitConfirmation {
    enum Button : std::size_t { stopAndSave, keepRecording, cancel };

    static constexpr double stopTimeout = 15;

    /** Shows the alert and gives the button chosen; blocks until the user has answered. */
    using Ask = std::function<std::size_t(const Prompts::Alert&)>;
    /** Shows an alert with one button and returns once it is dismissed. */
    using Tell = std::function<void(const Prompts::Alert&)>;

    static Prompts::Alert alert();
    /** The alert for a stop that failed, with the error's words. */
    static Prompts::Alert stopFailedAlert(const std::string& reason);
    /** The recorder tool's error for a take it is still saving. */
    static bool isStillSaving(const std::exception& error);

    /**
        Whether to quit now: at once without a model or a take; else as the user answers, with
        the stop done here for Stop and Save.
    */
    static bool confirm(const AppModel* model, RecorderLink& recorder, const Ask& ask, const Tell& tell);
};

} // namespace tolvane
