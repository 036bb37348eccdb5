#pragma once

#include "takes/RuqQuestion.h"
#include "takes/TakeAnalysis.h"

#include <map>
#include <set>
#include <string>

namespace tolvane {

/**
    The standard questions of a review request and the moment kinds each one is asked about: how
    rough a clip, drop or jump sounds to a listener, and whether a silence is a planned break.
    Made once on first use, by whichever thread comes first, and shared read-only afterwards.
*/
struct ReviewQuestions {
    /** A score from "Unnoticeable" to "Very rough". */
    static const RuqQuestion& roughness();
    /** Yes: a planned pause; no: a mistake. */
    static const RuqQuestion& plannedBreak();
    /** "roughness" and "plannedBreak". */
    static const std::map<std::string, RuqQuestion>& all();
    /** "roughness": clip, drop and jump; "plannedBreak": silence. */
    static const std::map<std::string, std::set<TakeAnalysis::Moment::Kind>>& applies();
};

} // namespace tolvane
