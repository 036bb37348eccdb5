/*
 * Checks SetupDiagnosis, which pairs each failed preflight finding with the setup step most likely
 * to resolve it, given the chosen rig and whether the source is an app. diagnose keeps failed
 * findings in their order and gives each one step, several candidate steps (ambiguous) or plain
 * advice. Only an ambiguous result builds a choiceRequest: one question whose options are the
 * candidate step ids with their texts plus none, and whose state carries the failure, rig, cables,
 * source kind and devices. The later tests pin that state's JSON shape, how it reads back, and its
 * decoding errors.
 */
#include "setup/SetupDiagnosis.h"

#include "recorder/Preflight.h"
#include "setup/DecodingError.h"
#include "setup/SetupGuide.h"
#include "takes/JudgeJson.h"

#include <gtest/gtest.h>

#include <limits>

using namespace tolvane;

namespace {

using Check = PreflightFinding::Check;
using Severity = PreflightFinding::Severity;
using Fix = SetupDiagnosis::Fix;
using ChoiceState = SetupDiagnosis::ChoiceState;
using Kind = DecodingError::Kind;

// Starts from the microphone-denied finding and overwrites check, severity, title and advice; any
// other field keeps the denied finding's value.
PreflightFinding finding(Check check, Severity severity, std::string title, std::string advice = "Do this.") {
    auto made = Preflight::microphoneDenied();
    made.check = check;
    made.severity = severity;
    made.title = std::move(title);
    made.advice = std::move(advice);
    return made;
}

// The first finding Preflight::noSource gives, whose title the diagnosis reads as no source.
PreflightFinding noSource(const std::vector<std::string>& names = {}) {
    return Preflight::noSource(names).front();
}

// Used as a source failure other than no source. It is the first finding Preflight::run gives for
// a named source with nothing else set.
PreflightFinding notConnected() {
    return Preflight::run({.sourceName = "DJM-900NXS2"}).front();
}

const Rig* rig(const char* id) {
    const auto* found = SetupGuide::findRig(id);
    EXPECT_NE(found, nullptr) << id;
    return found;
}

/** A catalogue rig with every connection already in place: no cable steps. */
Rig cabled(const char* id) {
    auto made = *rig(id);
    for (auto& stop : made.path)
        stop.already = true;
    return made;
}

// Renders a result for failure messages: the step's JSON, each candidate's JSON, or advice when
// the result holds neither.
std::string describe(const Fix& fix) {
    if (const auto* step = std::get_if<SetupStep>(&fix.value))
        return "step " + JudgeJson::text(*step);
    if (const auto* ambiguous = std::get_if<Fix::Ambiguous>(&fix.value)) {
        std::string text = "ambiguous";
        for (const auto& step : ambiguous->steps)
            text += " " + JudgeJson::text(step);
        return text;
    }
    return "advice";
}

// Wraps candidate steps in a signal warning, so choiceRequest has an ambiguous diagnosis to work
// on.
SetupDiagnosis ambiguousDiagnosis(std::vector<SetupStep> steps) {
    return {finding(Check::signal, Severity::warning, "No signal yet", "Play a track."),
            Fix::ambiguous(std::move(steps))};
}

} // namespace

TEST(SetupDiagnosis, EachFailedCheckMapsToTheStepThatFixesIt) {
    const auto denied = Preflight::microphoneDenied();
    auto deniedWarning = denied;
    deniedWarning.severity = Severity::warning;
    auto deniedReworded = denied;
    // The denied finding is recognised only when all four fields match. A changed severity or a
    // trailing space in the advice sends it through the rules for other source failures instead.
    deniedReworded.advice += " ";

    const auto signal = finding(Check::signal, Severity::warning, "No signal yet");
    const auto level = finding(Check::level, Severity::warning, "Low: peak -30 dB");
    const auto sampleRate = finding(Check::sampleRate, Severity::blocker, "Sample rate 22,050 Hz");
    const auto disk = finding(Check::disk, Severity::blocker, "Disk almost full");
    const auto folder = finding(Check::folder, Severity::blocker, "Backup is not connected");
    // The rule reads the title, not the advice: a no-source finding that names found sources counts.
    const auto namedNoSource = noSource({"USB Mic", "Webcam"});
    auto noSourceWarning = noSource();
    noSourceWarning.severity = Severity::warning;
    // Both rigs have every stop flagged in place, so neither has an open cable. Producer then
    // offers play alone, and club falls back to picking the rig.
    const auto producerCabled = cabled("producer");
    const auto clubCabled = cabled("club");

    // Rules the table pins. A denied microphone goes to permissions first. A source failure
    // without a rig asks to pick one. No source follows the rig's capture and ignores sourceIsApp:
    // play, the last open cable, or both. Other source failures follow sourceIsApp: play, the last
    // open cable, or pick. No signal offers play plus permissions for an app, play plus every open
    // cable for a device, or play alone. Level goes to the level coach and folder to a takes
    // folder; sample rate and disk get advice.
    const struct {
        const char* what;
        PreflightFinding finding;
        const Rig* rig;
        bool sourceIsApp;
        Fix fix;
    } cases[] = {
        {"denied microphone, no rig", denied, nullptr, false, Fix::step(SetupStep::permissions())},
        {"denied microphone before everything else", denied, rig("club"), true,
         Fix::step(SetupStep::permissions())},
        {"denied needs all four fields: severity", deniedWarning, nullptr, false,
         Fix::step(SetupStep::pickRig())},
        {"denied needs all four fields: advice", deniedReworded, rig("club"), false,
         Fix::step(SetupStep::plug("club", 1))},
        {"no source, no rig", noSource(), nullptr, true, Fix::step(SetupStep::pickRig())},
        {"other source failure, no rig", notConnected(), nullptr, true, Fix::step(SetupStep::pickRig())},
        {"no source, app capture", noSource(), rig("controller-mac"), false,
         Fix::step(SetupStep::play("controller-mac"))},
        {"no source, app capture, no cables", noSource(), rig("app-only"), false,
         Fix::step(SetupStep::play("app-only"))},
        {"no source, either capture: play or the last cable", noSource(), rig("producer"), false,
         Fix::ambiguous({SetupStep::play("producer"), SetupStep::plug("producer", 1)})},
        {"no source, either capture without cables", noSource(), &producerCabled, true,
         Fix::ambiguous({SetupStep::play("producer")})},
        {"no source, input capture: the cable nearest the computer", noSource(), rig("club"), false,
         Fix::step(SetupStep::plug("club", 1))},
        {"no source naming found sources, input capture", namedNoSource, rig("controller-tablet"), false,
         Fix::step(SetupStep::plug("controller-tablet", 2))},
        {"no source as a warning: severity is not read", noSourceWarning, rig("turntables"), false,
         Fix::step(SetupStep::plug("turntables", 1))},
        {"no source, input capture, source an app: capture decides", noSource(), rig("standalone"), true,
         Fix::step(SetupStep::plug("standalone", 0))},
        {"no source, input capture without cables, source an app", noSource(), &clubCabled, true,
         Fix::step(SetupStep::pickRig())},
        {"other source failure, source an app", notConnected(), rig("app-only"), true,
         Fix::step(SetupStep::play("app-only"))},
        {"other source failure, source an app, before the cables", notConnected(), rig("club"), true,
         Fix::step(SetupStep::play("club"))},
        {"other source failure, device source", notConnected(), rig("club"), false,
         Fix::step(SetupStep::plug("club", 1))},
        {"other source failure, device source, no cables", notConnected(), rig("app-only"), false,
         Fix::step(SetupStep::pickRig())},
        {"no signal from an app, no rig", signal, nullptr, true,
         Fix::ambiguous({SetupStep::play(), SetupStep::permissions()})},
        {"no signal from an app, before the cables", signal, rig("club"), true,
         Fix::ambiguous({SetupStep::play("club"), SetupStep::permissions()})},
        {"no signal from a device: play or any cable", signal, rig("controller-tablet"), false,
         Fix::ambiguous({SetupStep::play("controller-tablet"), SetupStep::plug("controller-tablet", 1),
                         SetupStep::plug("controller-tablet", 2)})},
        {"no signal, no cables", signal, rig("app-only"), false, Fix::step(SetupStep::play("app-only"))},
        {"no signal, no rig", signal, nullptr, false, Fix::step(SetupStep::play())},
        {"level with a rig", level, rig("club"), true, Fix::step(SetupStep::level("club"))},
        {"level, no rig", level, nullptr, false, Fix::step(SetupStep::level())},
        {"sample rate", sampleRate, rig("club"), false, Fix::advice()},
        {"disk", disk, nullptr, true, Fix::advice()},
        {"folder", folder, rig("producer"), false, Fix::step(SetupStep::takesFolder())},
    };
    // Each case feeds one finding. Controller-tablet's open steps are 1 and 2, so no source on
    // that rig picks 2, the cable nearest the computer, while no signal from a device offers both.
    for (const auto& c : cases) {
        const auto diagnoses = SetupDiagnosis::diagnose({c.finding}, c.rig, c.sourceIsApp);
        ASSERT_EQ(diagnoses.size(), 1u) << c.what;
        EXPECT_EQ(diagnoses[0].finding, c.finding) << c.what;
        EXPECT_EQ(diagnoses[0].fix, c.fix) << c.what << ": got " << describe(diagnoses[0].fix);
    }
}

TEST(SetupDiagnosis, DiagnosesTheFailedFindingsInTheirOrder) {
    // Every check passes for this input, so there is nothing to diagnose; an empty finding list
    // likewise gives none.
    const auto good = Preflight::run({.sourceName = "Mixer",
                                      .sourcePresent = true,
                                      .sampleRate = 48000,
                                      .peakDB = -10.0f,
                                      .freeBytes = 400'000'000'000,
                                      .bytesPerSecond = 288'000});
    ASSERT_FALSE(good.empty());
    EXPECT_TRUE(SetupDiagnosis::diagnose(good, rig("club"), false).empty());
    EXPECT_TRUE(SetupDiagnosis::diagnose({}, nullptr, false).empty());

    // Here quiet[0] passes and only findings 1 and 2 fail. The diagnoses follow them in that order
    // whatever their severity, and the blocker gets advice only.
    const auto quiet = Preflight::run({.sourceName = "Mixer", .sourcePresent = true, .sampleRate = 22050});
    const auto diagnoses = SetupDiagnosis::diagnose(quiet, rig("club"), false);
    ASSERT_EQ(diagnoses.size(), 2u);
    EXPECT_EQ(diagnoses[0].finding, quiet[1]);
    EXPECT_EQ(diagnoses[0].finding.severity, Severity::warning);
    EXPECT_EQ(diagnoses[1].finding, quiet[2]);
    EXPECT_EQ(diagnoses[1].finding.severity, Severity::blocker);
    EXPECT_EQ(diagnoses[1].fix, Fix::advice());
}

TEST(SetupDiagnosis, ChoiceRequestOffersEachCandidateStepWithItsText) {
    // For club the option text comes from the rig's stop 1. Its name Mixer, out USB, or REC OUT,
    // and cable USB cable are joined with the next stop, This computer, and its into USB. This
    // gives Check the USB cable from Mixer (USB, or REC OUT) into This computer (USB).
    const auto request = ambiguousDiagnosis({SetupStep::play("club"), SetupStep::plug("club", 1)})
                             .choiceRequest(rig("club"), false, {});
    ASSERT_TRUE(request);
    ASSERT_EQ(request->questions.size(), 1u);
    const auto& question = request->questions.at("fix");
    // One choice question keyed fix, with no levels; its options map step ids to texts, plus a
    // none option.
    EXPECT_EQ(question.type, RuqQuestion::Primitive::choice);
    EXPECT_TRUE(question.levels.empty());
    EXPECT_EQ(question.options,
              (std::map<std::string, std::string>{
                  {"none", "None of these steps would fix this failure."},
                  {"play", "Start the DJ app or the gear and play a track: nothing is playing yet."},
                  {"plug-1", "Check the USB cable from Mixer (USB, or REC OUT) into This computer (USB)."},
              }));
    // state.cables lists one entry per open cable, in from, out, cable, to, into order. Club's
    // flagged stop 0 is left out, so only the Mixer cable appears.
    EXPECT_EQ(request->state.cables, (std::vector<ChoiceState::Cable>{
                                         {"Mixer", "USB, or REC OUT", "USB cable", "This computer", "USB"}}));

    // Every step kind has its own id. The plug text names stop 0 of the rig passed in, producer,
    // even though the step was built for x.
    const auto everyKind =
        ambiguousDiagnosis({SetupStep::pickRig(), SetupStep::level(), SetupStep::permissions(),
                            SetupStep::takesFolder(), SetupStep::plug("x", 0)})
            .choiceRequest(rig("producer"), true, {});
    ASSERT_TRUE(everyKind);
    EXPECT_EQ(
        everyKind->questions.at("fix").options,
        (std::map<std::string, std::string>{
            {"none", "None of these steps would fix this failure."},
            {"pick", "Pick the kind of rig again: the chosen setup does not match the gear."},
            {"level", "Set the record level with the level coach."},
            {"permissions", "Check in the sound settings that the input is not muted, or that the DJ app "
                            "plays through the sound server and is not muted."},
            {"folder", "Choose a takes folder on a connected drive in Settings."},
            // The passed rig names the cable, not the rig inside the step.
            {"plug-0", "Check the Balanced cables from Synths or hardware mixer (MAIN OUT) into USB audio "
                       "interface (LINE IN)."},
        }));

    // Two candidates with one id give one option.
    const auto shared = ambiguousDiagnosis({SetupStep::plug("club", 1), SetupStep::plug("producer", 1)})
                            .choiceRequest(rig("producer"), false, {});
    // Both plug-1 steps share one key, so the options are none and plug-1, and the text comes from
    // producer, the rig passed in.
    ASSERT_TRUE(shared);
    EXPECT_EQ(shared->questions.at("fix").options.size(), 2u);
    EXPECT_EQ(shared->questions.at("fix").options.at("plug-1"),
              "Check the USB cable from USB audio interface (USB) into This computer (USB).");
}

TEST(SetupDiagnosis, PlugOptionOfAStopWithoutACableSaysCheckACable) {
    // Stops with no cable to name: no rig at all, club's last stop 2, stops past the end or below
    // zero, both int64 extremes, and app-only's stop 0. Each must fall back to the generic text.
    const auto maxStop = std::numeric_limits<std::int64_t>::max();
    const auto minStop = std::numeric_limits<std::int64_t>::min();
    const struct {
        const Rig* rig;
        std::int64_t stop;
    } cases[] = {
        {nullptr, 0},           {rig("club"), 2},       {rig("club"), 3},     {rig("club"), -1},
        {rig("club"), maxStop}, {rig("club"), minStop}, {rig("app-only"), 0},
    };
    for (const auto& [withRig, stop] : cases) {
        const auto step = SetupStep::plug("club", stop);
        const auto request = ambiguousDiagnosis({step}).choiceRequest(withRig, false, {});
        ASSERT_TRUE(request);
        EXPECT_EQ(request->questions.at("fix").options.at(step.id()), "Check a cable.") << step.id();
    }
}

TEST(SetupDiagnosis, ChoiceRequestJsonShape) {
    // No source on producer is ambiguous between play and the last cable, so a request exists;
    // devices pass through in the given order.
    const auto diagnoses = SetupDiagnosis::diagnose({noSource()}, rig("producer"), false);
    ASSERT_EQ(diagnoses.size(), 1u);
    const auto request =
        diagnoses[0].choiceRequest(rig("producer"), false, {"Scarlett 2i2 USB", "Built-in Audio"});
    ASSERT_TRUE(request);
    // Members come out sorted by key and the options sit under criteria. The failure holds check,
    // title and advice but no severity, and the instructions name the state members.
    EXPECT_EQ(
        JudgeJson::text(*request),
        R"({"questions":{"fix":{"criteria":{"none":"None of these steps would fix this failure.",)"
        R"("play":"Start the DJ app or the gear and play a track: nothing is playing yet.",)"
        R"("plug-1":"Check the USB cable from USB audio interface (USB) into This computer (USB)."},)"
        R"("instructions":"Which setup step most likely fixes `failure` for this DJ, given `rig`, its `cables` )"
        R"(and the `devices` this computer sees?","type":"choice"}},)"
        R"("state":{"cables":[)"
        R"({"cable":"Balanced cables","from":"Synths or hardware mixer","into":"LINE IN","out":"MAIN OUT",)"
        R"("to":"USB audio interface"},)"
        R"({"cable":"USB cable","from":"USB audio interface","into":"USB","out":"USB","to":"This computer"}],)"
        R"("devices":["Scarlett 2i2 USB","Built-in Audio"],)"
        R"("failure":{"advice":"Connect an audio interface or a controller, or start a DJ app on this computer. )"
        R"(The setup guide shows what goes where.","check":"source","title":"No cabled source or DJ app found"},)"
        R"("rig":"producer","sourceIsApp":false}})");
    // Parsing the text back must give an equal batch.
    EXPECT_EQ(Json::parse(JudgeJson::text(*request)).get<RuqBatch<ChoiceState>>(), *request);

    // Without a rig: no cables, no "rig" member, and no cable to name.
    const auto unrigged =
        SetupDiagnosis::diagnose({finding(Check::signal, Severity::warning, "No signal yet")},
                                 rig("controller-tablet"), false)[0]
            .choiceRequest(nullptr, true, {});
    ASSERT_TRUE(unrigged);
    // The diagnosis came from controller-tablet, but the request is built with no rig. So cables
    // are empty and the rig member is left out of the JSON rather than written as null.
    // sourceIsApp comes from this call, not from the diagnosis.
    EXPECT_TRUE(unrigged->state.cables.empty());
    EXPECT_EQ(unrigged->state.rig, std::nullopt);
    EXPECT_EQ(unrigged->state.failure, (ChoiceState::Failure{"signal", "No signal yet", "Do this."}));
    EXPECT_TRUE(unrigged->state.sourceIsApp);
    const auto state = JsonValue(unrigged->state);
    EXPECT_FALSE(state.contains("rig"));
    EXPECT_EQ(state.at("cables"), JsonValue::array());
    EXPECT_EQ(state.at("devices"), JsonValue::array());
    // The candidates are play plus plug 1 and 2 from controller-tablet's open cables. With no rig
    // both plug options fall back to the generic text, making four options with none.
    const auto& options = unrigged->questions.at("fix").options;
    EXPECT_EQ(options.at("plug-1"), "Check a cable.");
    EXPECT_EQ(options.at("plug-2"), "Check a cable.");
    EXPECT_EQ(options.size(), 4u);
}

TEST(SetupDiagnosis, OnlyAnAmbiguousFixMakesAChoiceRequest) {
    // A single step or plain advice gives no request, even with a rig and devices.
    for (const auto& fix : {Fix::step(SetupStep::play("club")), Fix::advice()}) {
        const SetupDiagnosis diagnosis{noSource(), fix};
        EXPECT_FALSE(diagnosis.choiceRequest(rig("club"), false, {"Mixer"})) << describe(fix);
    }
}

TEST(SetupDiagnosis, ChoiceStateReadsBackAndIgnoresOtherMembers) {
    const ChoiceState state{{"level", "Hot: peak -2 dB", "Bring the master down."},
                            "club",
                            {{"Mixer", "USB, or REC OUT", "USB cable", "This computer", "USB"}},
                            false,
                            {"DJM-900NXS2", ""}};
    EXPECT_EQ(JsonValue(state).get<ChoiceState>(), state);

    // Unknown members at the top, in the failure or in a cable are skipped when reading; the state
    // has no severity of its own.
    auto extra = JsonValue(state);
    extra["note"] = 1;
    extra["failure"]["severity"] = "blocker";
    extra["cables"][0]["plug"] = "usb";
    EXPECT_EQ(extra.get<ChoiceState>(), state);

    auto nullRig = JsonValue(state);
    nullRig["rig"] = nullptr;
    EXPECT_EQ(nullRig.get<ChoiceState>().rig, std::nullopt);
    nullRig.erase("rig");
    EXPECT_EQ(nullRig.get<ChoiceState>().rig, std::nullopt);
}

TEST(SetupDiagnosis, MalformedChoiceStateFailsWithItsDecodingError) {
    // A valid state; each case below alters one member of a copy.
    const auto good = Json::parse(R"({"failure":{"check":"signal","title":"T","advice":"A"},"rig":"club",)"
                                  R"("cables":[{"from":"F","out":"O","cable":"C","to":"T","into":"I"}],)"
                                  R"("sourceIsApp":true,"devices":["D"]})");
    ASSERT_NO_THROW(good.get<ChoiceState>());
    using Path = std::vector<std::string>;
    const struct {
        const char* pointer; ///< the member changed
        JsonValue value;     ///< null here: the member is removed
        Kind kind;
        Path path;
    } cases[] = {
        {"/failure", nullptr, Kind::keyNotFound, {"failure"}},
        {"/failure", "signal", Kind::typeMismatch, {"failure"}},
        {"/failure/check", nullptr, Kind::keyNotFound, {"failure", "check"}},
        {"/failure/title", 3, Kind::typeMismatch, {"failure", "title"}},
        {"/failure/advice", nullptr, Kind::keyNotFound, {"failure", "advice"}},
        {"/rig", 5, Kind::typeMismatch, {"rig"}},
        {"/cables", nullptr, Kind::keyNotFound, {"cables"}},
        {"/cables", JsonValue::object(), Kind::typeMismatch, {"cables"}},
        {"/cables/0", "F to T", Kind::typeMismatch, {"cables", "0"}},
        {"/cables/0/into", nullptr, Kind::keyNotFound, {"cables", "0", "into"}},
        {"/cables/0/from", false, Kind::typeMismatch, {"cables", "0", "from"}},
        {"/sourceIsApp", nullptr, Kind::keyNotFound, {"sourceIsApp"}},
        {"/sourceIsApp", "true", Kind::typeMismatch, {"sourceIsApp"}},
        {"/sourceIsApp", 1, Kind::typeMismatch, {"sourceIsApp"}},
        {"/devices", nullptr, Kind::keyNotFound, {"devices"}},
        {"/devices", "D", Kind::typeMismatch, {"devices"}},
        {"/devices/0", 7, Kind::typeMismatch, {"devices", "0"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pointer);
        auto json = good;
        const JsonValue::json_pointer pointer(c.pointer);
        // A null value in the table means remove the member, erasing the pointer's last token from
        // its parent.
        if (c.value.is_null())
            json[pointer.parent_pointer()].erase(pointer.back());
        else
            json[pointer] = c.value;
        try {
            json.get<ChoiceState>();
            ADD_FAILURE() << "read a state from " << json.dump();
        } catch (const DecodingError& error) {
            EXPECT_EQ(error.kind(), c.kind);
            // codingPath lists keys and array indexes as text, as in cables, 0, into.
            EXPECT_EQ(error.codingPath(), c.path);
        }
    }
    // A state that is not an object fails too.
    EXPECT_THROW(Json::parse("[]").get<ChoiceState>(), DecodingError);

    // Inside a question batch the state's error reaches the reader unchanged.
    auto batch = JsonValue{{"state", good}, {"questions", JsonValue::object()}};
    // Removing to from the first cable must reach the reader as the state's own keyNotFound, with
    // a message naming the key.
    batch["state"]["cables"][0].erase("to");
    try {
        batch.get<RuqBatch<ChoiceState>>();
        ADD_FAILURE() << "read a batch";
    } catch (const DecodingError& error) {
        EXPECT_EQ(error.kind(), Kind::keyNotFound);
        EXPECT_EQ(std::string(error.what()), R"(No value associated with key "to".)");
    }
}
