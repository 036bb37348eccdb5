/*
 * Builds the review questions and the moment kinds they apply to as function-local statics, each
 * made once on first call and then returned by reference. all() copies the two questions under the
 * names that applies() uses as keys. ReviewRequest::batches matches the two maps by name, so a
 * question whose name has no applies entry is never asked.
 */
#include "takes/ReviewQuestions.h"

namespace tolvane {

const RuqQuestion& ReviewQuestions::roughness() {
    // A score question with five answers, from least to most rough. The prompt names fields of the
    // batch state, such as `moment.facts` and `take.typicalLevelDB`.
    static const RuqQuestion question = RuqQuestion::score(
        "How rough does `moment` sound to a listener of this recorded DJ mix? Judge from `moment.facts` and "
        "the levels in `moment`, compared with `take.typicalLevelDB`. Judge how it sounds, not the DJ's "
        "taste "
        "in music.",
        {
            "Unnoticeable: a listener would hear nothing wrong.",
            "Slight: an attentive listener might notice a small bump in level.",
            "Noticeable: most listeners would hear a jolt, a dip in energy or a harsh edge.",
            "Rough: it clearly sounds like a mistake, such as distortion or a sudden loss of level.",
            "Very rough: it spoils the mix for a listener, with long distortion or the sound falling away.",
        });
    return question;
}

const RuqQuestion& ReviewQuestions::plannedBreak() {
    // The first answer text describes a planned pause, the second a mistake.
    static const RuqQuestion question = RuqQuestion::noul(
        "Is the silence in `moment` a planned break in the set, rather than a mistake? Use `moment.start`, "
        "`moment.duration`, `take.seconds` and the levels before and after the silence.",
        "Planned: a deliberate pause, such as a break before a drop, or the quiet at the very start or end "
        "of "
        "the take.",
        "Mistake: a deck ran out, a track ended with nothing next, or the signal was lost.");
    return question;
}

const std::map<std::string, RuqQuestion>& ReviewQuestions::all() {
    static const std::map<std::string, RuqQuestion> questions{{"roughness", roughness()},
                                                              {"plannedBreak", plannedBreak()}};
    return questions;
}

const std::map<std::string, std::set<TakeAnalysis::Moment::Kind>>& ReviewQuestions::applies() {
    using Kind = TakeAnalysis::Moment::Kind;
    // Drops and jumps are judged for roughness like clips; silences get only the planned-break
    // question.
    static const std::map<std::string, std::set<Kind>> kinds{
        {"roughness", {Kind::clip, Kind::drop, Kind::jump}},
        {"plannedBreak", {Kind::silence}},
    };
    return kinds;
}

} // namespace tolvane
