#pragma once

#include "recorder/PreflightFinding.h"
#include "setup/Rig.h"
#include "setup/SetupStep.h"
#include "support/Json.h"
#include "takes/RuqBatch.h"

#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace tolvane {

/**
    A failed preflight finding and the setup step that fixes it: plug a particular cable of the
    chosen rig, start playing, set the level, allow audio input, choose a takes folder or pick the
    rig again. Where the rule cannot tell which of several steps is meant, the fix is ambiguous and
    `choiceRequest` writes a question batch for an outside judge. Pure computation on values; any
    thread may call it. The application itself does not call it.
*/
struct SetupDiagnosis {
    /** What fixes the finding. */
    struct Fix {
        /** One of `steps` fixes it (never empty); a judge or the DJ has to choose. */
        struct Ambiguous {
            std::vector<SetupStep> steps;
            bool operator==(const Ambiguous&) const = default;
        };
        /** No setup step fixes it; the finding's own advice stands. */
        struct Advice {
            bool operator==(const Advice&) const = default;
        };

        std::variant<SetupStep, Ambiguous, Advice> value;

        static Fix step(SetupStep step) { return {std::move(step)}; }
        static Fix ambiguous(std::vector<SetupStep> steps) { return {Ambiguous{std::move(steps)}}; }
        static Fix advice() { return {Advice{}}; }

        bool operator==(const Fix&) const = default;
    };

    /** The state of a choice request: the failure, the rig's cables and the devices seen. */
    struct ChoiceState {
        /** The finding's check as its text ("sampleRate"), title and advice. */
        struct Failure {
            std::string check;
            std::string title;
            std::string advice;
            bool operator==(const Failure&) const = default;
        };
        /** One cable the DJ plugs: from the stop `from`, socket `out`, into the stop `to`, socket `into`. */
        struct Cable {
            std::string from;
            std::string out;
            std::string cable;
            std::string to;
            std::string into;
            bool operator==(const Cable&) const = default;
        };

        Failure failure;
        std::optional<std::string> rig; ///< the chosen rig's id
        std::vector<Cable> cables;      ///< in path order
        bool sourceIsApp = false;
        std::vector<std::string> devices; ///< as the caller passed them

        bool operator==(const ChoiceState&) const = default;
    };

    PreflightFinding finding; ///< unchanged
    Fix fix;

    /**
        One diagnosis per warning or blocker of `findings`, in their order; ok findings are skipped.
        `rig` is the chosen rig or null; `sourceIsApp` tells whether the source is an application.
    */
    static std::vector<SetupDiagnosis> diagnose(const std::vector<PreflightFinding>& findings, const Rig* rig,
                                                bool sourceIsApp);

    /**
        For an ambiguous fix, the batch asking the judge which step fixes the failure: one choice
        question "fix" whose options are "none" and each candidate step's id. Nothing for any other
        fix. `rig` may be null and need not be the rig the steps name.
    */
    std::optional<RuqBatch<ChoiceState>> choiceRequest(const Rig* rig, bool sourceIsApp,
                                                       const std::vector<std::string>& devices) const;

    bool operator==(const SetupDiagnosis&) const = default;
};

void to_json(JsonValue& json, const SetupDiagnosis::ChoiceState& state);
/** Missing or null "rig" reads as no rig; other members are ignored. Throws DecodingError. */
void from_json(const JsonValue& json, SetupDiagnosis::ChoiceState& state);

} // namespace tolvane
