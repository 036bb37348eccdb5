/*
 * Turns failed preflight findings into setup fixes and, where several steps could explain one,
 * into a question batch for an outside judge. `diagnose` computes the rig's cable steps once,
 * skips ok findings and wraps each other finding with the rig and source flag in a `Situation`.
 * `fixFor` walks the ordered rule table and returns the fix of the first rule whose check matches
 * and whose test holds. `choiceRequest` turns an ambiguous fix into options worded by `optionText`
 * and a `ChoiceState` whose cables come from `cablesOf`. The JSON functions write that state and
 * read it back through `DecodingReader`.
 */
#include "setup/SetupDiagnosis.h"

#include "recorder/Preflight.h"
#include "setup/DecodingReader.h"
#include "support/Overloaded.h"

#include <array>

namespace tolvane {
namespace {

using Check = PreflightFinding::Check;
using Fix = SetupDiagnosis::Fix;
using ChoiceState = SetupDiagnosis::ChoiceState;

// Built once, on the first call, from the first finding `Preflight::noSource` returns for an empty
// argument; `Situation::noSource` recognises the no-source finding by comparing titles with this
// one.
const std::string& noSourceTitle() {
    static const std::string title = Preflight::noSource({}).front().title;
    return title;
}

/** What the rule looks at for one finding. */
struct Situation {
    const PreflightFinding& finding;
    const Rig* rig;
    bool sourceIsApp;
    const std::vector<std::int64_t>& steps; ///< the rig's cable steps; none without a rig

    bool noSource() const { return finding.title == noSourceTitle(); }
    // False without a rig, so a rule that tests a capture never meets a null rig.
    bool captures(Rig::Capture capture) const { return rig != nullptr && rig->capture == capture; }
    std::optional<std::string> rigId() const { return rig ? std::optional(rig->id) : std::nullopt; }
    /** The cable nearest the computer. */
    SetupStep plugLast() const { return SetupStep::plug(rig->id, steps.back()); }
};

// `applies` and `fix` are plain function pointers, so every lambda in the table must capture
// nothing.
struct Rule {
    Check check;
    bool (*applies)(const Situation&);
    Fix (*fix)(const Situation&);
};

bool always(const Situation&) {
    return true;
}

// Tried from the top; the first rule that applies gives the fix. Only the first two source rules
// may meet a missing rig; every later one that names the rig runs with one given.
const std::array<Rule, 15> rules{{
    {Check::source, [](const Situation& s) { return s.finding == Preflight::microphoneDenied(); },
     [](const Situation&) { return Fix::step(SetupStep::permissions()); }},
    {Check::source, [](const Situation& s) { return s.rig == nullptr; },
     [](const Situation&) { return Fix::step(SetupStep::pickRig()); }},
    {Check::source, [](const Situation& s) { return s.noSource() && s.captures(Rig::Capture::app); },
     [](const Situation& s) { return Fix::step(SetupStep::play(s.rigId())); }},
    {Check::source, [](const Situation& s) { return s.noSource() && s.captures(Rig::Capture::either); },
     [](const Situation& s) {
         // With capture `either` the silence may come from the app or from a cable, so playing
         // comes first and the cable nearest the computer is added when the rig has one; for the
         // producer rig, with cable steps {0, 1}, the candidates are play and plug 1.
         std::vector<SetupStep> candidates{SetupStep::play(s.rigId())};
         if (!s.steps.empty())
             candidates.push_back(s.plugLast());
         return Fix::ambiguous(std::move(candidates));
     }},
    {Check::source,
     [](const Situation& s) { return s.noSource() && s.captures(Rig::Capture::input) && !s.steps.empty(); },
     [](const Situation& s) { return Fix::step(s.plugLast()); }},
    {Check::source, [](const Situation& s) { return !s.noSource() && s.sourceIsApp; },
     [](const Situation& s) { return Fix::step(SetupStep::play(s.rigId())); }},
    {Check::source, [](const Situation& s) { return !s.noSource() && !s.sourceIsApp && !s.steps.empty(); },
     [](const Situation& s) { return Fix::step(s.plugLast()); }},
    {Check::source, always, [](const Situation&) { return Fix::step(SetupStep::pickRig()); }},
    {Check::signal, [](const Situation& s) { return s.sourceIsApp; },
     [](const Situation& s) {
         // With the app as source, a silent signal means either nothing plays or the app's audio
         // is blocked, so both steps go to the judge.
         return Fix::ambiguous({SetupStep::play(s.rigId()), SetupStep::permissions()});
     }},
    {Check::signal, [](const Situation& s) { return !s.steps.empty(); },
     [](const Situation& s) {
         // Steps are non-empty only with a rig, so `s.rig` is set here. For controller-tablet the
         // first stop is already connected, its cable steps are {1, 2}, and the candidates are
         // play, plug 1 and plug 2.
         std::vector<SetupStep> candidates{SetupStep::play(s.rigId())};
         for (const auto stop : s.steps)
             candidates.push_back(SetupStep::plug(s.rig->id, stop));
         return Fix::ambiguous(std::move(candidates));
     }},
    {Check::signal, always, [](const Situation& s) { return Fix::step(SetupStep::play(s.rigId())); }},
    {Check::level, always, [](const Situation& s) { return Fix::step(SetupStep::level(s.rigId())); }},
    {Check::sampleRate, always, [](const Situation&) { return Fix::advice(); }},
    {Check::disk, always, [](const Situation&) { return Fix::advice(); }},
    {Check::folder, always, [](const Situation&) { return Fix::step(SetupStep::takesFolder()); }},
}};

// First match wins, so table order decides: a denied microphone gives the permissions step even
// with no rig, because its rule sits above the no-rig rule.
Fix fixFor(const Situation& situation) {
    for (const auto& rule : rules)
        if (rule.check == situation.finding.check && rule.applies(situation))
            return rule.fix(situation);
    return Fix::advice(); // every check ends in a rule that always applies
}

/** A plug index names a cable only when a stop follows it in the path. */
bool hasCable(const Rig& rig, std::int64_t stop) {
    // The sign test comes before the cast, so a negative index never wraps to a large unsigned
    // value. For a three-stop path, 0 and 1 name cables, while 2, the computer, does not.
    return stop >= 0 && static_cast<std::uint64_t>(stop) + 1 < rig.path.size();
}

// Words one candidate step as an option for the judge. `choiceRequest`'s rig need not be the one
// the step names, so a plug step falls back to generic text when the rig is null or the index
// names no cable.
std::string optionText(const SetupStep& step, const Rig* rig) {
    return std::visit(
        Overloaded{
            [](const SetupStep::PickRig&) -> std::string {
                return "Pick the kind of rig again: the chosen setup does not match the gear.";
            },
            [&](const SetupStep::Plug& plug) -> std::string {
                if (rig == nullptr || !hasCable(*rig, plug.stop))
                    return "Check a cable.";
                // Example: the club rig with plug 1 gives "Check the USB cable from Mixer (USB, or
                // REC OUT) into This computer (USB)." The second socket is `from.into`, because a
                // stop's connection fields describe the cable leaving it.
                const auto& from = rig->path[static_cast<std::size_t>(plug.stop)];
                const auto& to = rig->path[static_cast<std::size_t>(plug.stop) + 1];
                return "Check the " + from.cable + " from " + from.name + " (" + from.out + ") into " +
                       to.name + " (" + from.into + ").";
            },
            [](const SetupStep::Play&) -> std::string {
                return "Start the DJ app or the gear and play a track: nothing is playing yet.";
            },
            [](const SetupStep::Level&) -> std::string {
                return "Set the record level with the level coach.";
            },
            // No per-application audio permission exists here: what fails instead is a muted
            // input, or an app that does not play through the sound server.
            [](const SetupStep::Permissions&) -> std::string {
                return "Check in the sound settings that the input is not muted, or that the DJ app plays "
                       "through the sound server and is not muted.";
            },
            [](const SetupStep::TakesFolder&) -> std::string {
                return "Choose a takes folder on a connected drive in Settings.";
            },
        },
        step.value);
}

// Holds only the cables the DJ plugs, in path order; connections already in place are left out,
// and no rig gives an empty list.
std::vector<ChoiceState::Cable> cablesOf(const Rig* rig) {
    std::vector<ChoiceState::Cable> cables;
    if (rig == nullptr)
        return cables;
    for (const auto index : rig->cableSteps()) {
        const auto& from = rig->path[static_cast<std::size_t>(index)];
        const auto& to = rig->path[static_cast<std::size_t>(index) + 1];
        cables.push_back({from.name, from.out, from.cable, to.name, from.into});
    }
    return cables;
}

} // namespace

std::vector<SetupDiagnosis> SetupDiagnosis::diagnose(const std::vector<PreflightFinding>& findings,
                                                     const Rig* rig, bool sourceIsApp) {
    const auto steps = rig ? rig->cableSteps() : std::vector<std::int64_t>{};
    std::vector<SetupDiagnosis> diagnoses;
    for (const auto& finding : findings) {
        // Ok findings get no diagnosis, so the result can be shorter than `findings`.
        if (finding.severity == PreflightFinding::Severity::ok)
            continue;
        diagnoses.push_back({finding, fixFor(Situation{finding, rig, sourceIsApp, steps})});
    }
    return diagnoses;
}

std::optional<RuqBatch<ChoiceState>>
SetupDiagnosis::choiceRequest(const Rig* rig, bool sourceIsApp,
                              const std::vector<std::string>& devices) const {
    const auto* ambiguous = std::get_if<Fix::Ambiguous>(&fix.value);
    if (ambiguous == nullptr)
        return std::nullopt;

    // "none" is always offered so the judge can reject every candidate. Options are keyed by step
    // id in a map, so they come out sorted by id, and two steps with one id keep the later text.
    std::map<std::string, std::string> options{{"none", "None of these steps would fix this failure."}};
    for (const auto& step : ambiguous->steps)
        options[step.id()] = optionText(step, rig);

    ChoiceState state{
        .failure = {std::string(finding.id()), finding.title, finding.advice},
        .rig = rig ? std::optional(rig->id) : std::nullopt,
        .cables = cablesOf(rig),
        .sourceIsApp = sourceIsApp,
        .devices = devices,
    };
    return RuqBatch<ChoiceState>{
        std::move(state),
        {{"fix",
          RuqQuestion::choice("Which setup step most likely fixes `failure` for this DJ, given `rig`, its "
                              "`cables` and the `devices` this computer sees?",
                              std::move(options))}}};
}

void to_json(JsonValue& json, const ChoiceState::Failure& failure) {
    json = {{"check", failure.check}, {"title", failure.title}, {"advice", failure.advice}};
}

void to_json(JsonValue& json, const ChoiceState::Cable& cable) {
    json = {{"from", cable.from},
            {"out", cable.out},
            {"cable", cable.cable},
            {"to", cable.to},
            {"into", cable.into}};
}

void to_json(JsonValue& json, const ChoiceState& state) {
    json = {{"failure", state.failure},
            {"cables", state.cables},
            {"sourceIsApp", state.sourceIsApp},
            {"devices", state.devices}};
    // The key is written only for a chosen rig, matching `from_json`, where a missing rig reads as
    // none.
    if (state.rig)
        json["rig"] = *state.rig;
}

void from_json(const JsonValue& json, ChoiceState& state) {
    const DecodingReader object(json, "ChoiceState");
    // Decoded into a local value and moved into `state` only at the end, so a `DecodingError`
    // thrown midway leaves `state` unchanged.
    ChoiceState read;
    const auto failure = object.child("failure", "Failure");
    read.failure = {failure.string("check"), failure.string("title"), failure.string("advice")};
    read.rig = object.optionalString("rig");
    // The array is checked once for its size, then each item is fetched by `element`, so an error
    // path names the item's index.
    const auto count = object.array("cables").size();
    for (std::size_t i = 0; i < count; ++i) {
        const auto cable = object.element("cables", i, "Cable");
        read.cables.push_back({cable.string("from"), cable.string("out"), cable.string("cable"),
                               cable.string("to"), cable.string("into")});
    }
    read.sourceIsApp = object.boolean("sourceIsApp");
    read.devices = object.strings("devices");
    state = std::move(read);
}

} // namespace tolvane
