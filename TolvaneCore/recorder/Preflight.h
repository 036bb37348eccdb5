#pragma once

#include "recorder/PreflightFinding.h"
#include "recorder/PreflightInput.h"

#include <optional>
#include <string>
#include <vector>

namespace tolvane {

/**
    The checklist shown before and while a take is prepared: source, signal or level, sample rate,
    and recording time left or a missing takes volume, each worded for the user. Also the two fixed
    findings shown instead of the checklist, and the rule whether Record may go ahead. Numbers are
    grouped as in en_US whatever the process locale. Pure functions; any thread may call them.
*/
struct Preflight {
    /**
        The findings in check order: only the source blocker when the source is absent; otherwise
        source, signal or level, sample rate, and the disk or folder finding when there is one.
    */
    static std::vector<PreflightFinding> run(const PreflightInput& input);

    /** The one finding shown when no source could be picked; `choosable` names what was found anyway. */
    static std::vector<PreflightFinding> noSource(const std::vector<std::string>& choosable);

    /** The finding shown when the system refuses audio input to the application. */
    static PreflightFinding microphoneDenied();

    /**
        False when a source or folder blocker stands; a blocker of level, sample rate or disk is
        shown but leaves the decision to the user. True for no findings.
    */
    static bool canRecord(const std::vector<PreflightFinding>& findings);

private:
    static PreflightFinding signalOrLevel(const PreflightInput& input);
    static PreflightFinding rate(const PreflightInput& input);
    static std::optional<PreflightFinding> diskOrFolder(const PreflightInput& input);
};

} // namespace tolvane
