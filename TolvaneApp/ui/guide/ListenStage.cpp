/*
 * Turns the model's fields into the listen stage's text, key and heard flag with pure functions.
 * HeardStretch is the one part with state: it times how long the heard flag has stayed true.
 * ListenInputs::of takes a snapshot of the model. ListenContent::of works out heard once and hands
 * it to status, so the heading, the status and the tone agree.
 */
#include "ui/guide/ListenStage.h"

#include "model/AppModel.h"

#include <algorithm>

namespace tolvane {
namespace {

// Heard needs the louder held peak strictly above -45 dB.
constexpr float heardAbove = -45;

ListenKey keyOf(const ListenInputs& inputs) {
    // A selection wins, even during a detection or a recording: NEXT is lime, enabled and
    // advancing.
    if (inputs.selected)
        return {"NEXT", Tone::lime, true, true};
    // Disabled while detecting or recording, so pressing the key cannot ask for an explicit
    // detection then.
    const bool enabled = !inputs.detecting && !inputs.recording;
    if (inputs.detecting)
        return {"LISTENING", Tone::amber, enabled, false};
    return {"LISTEN AGAIN", Tone::grey, enabled, false};
}

} // namespace

ListenInputs ListenInputs::of(const AppModel& model) {
    return {model.selected().has_value(), model.detecting(), model.recorder().has_value(),
            model.microphoneAllowed(),    model.levels(),    model.sourceName()};
}

bool ListenStage::heard(bool selected, const MeterLevels& levels) {
    // A held peak of -44 counts as heard, and -45 does not.
    return selected && std::max(levels.holdLeft, levels.holdRight) > heardAbove;
}

std::string ListenStage::status(const ListenInputs& inputs, bool heard) {
    // heard already implies a selection.
    if (heard)
        return "Hearing " + inputs.sourceName;
    if (!inputs.selected)
        return inputs.detecting ? "Listening on every input and every music app\u2026" : "Nothing heard yet.";
    // Reached when a source is selected but its peak is at or below the threshold.
    return "Found " + inputs.sourceName + ". It is silent: play something.";
}

ListenContent ListenContent::of(const ListenInputs& inputs) {
    const bool heard = ListenStage::heard(inputs.selected, inputs.levels);
    ListenContent content{.heard = heard,
                          .heading = heard ? "Got it" : "Press play on a track",
                          .warning = std::nullopt,
                          .status = ListenStage::status(inputs, heard),
                          .statusTone = heard ? Tone::lime : Tone::grey,
                          .key = keyOf(inputs),
                          .markActive = !heard};
    // The rest of the content is kept, and refresh shows the warning in place of the status.
    if (!inputs.microphoneAllowed)
        content.warning =
            "Tolvane cannot reach the audio inputs. Check in the sound settings that the input is "
            "there and not muted, that \"pactl list short sources\" in a terminal lists it, and "
            "that a sandbox Tolvane runs in (Flatpak, Snap) gives it the sound server.";
    return content;
}

bool HeardStretch::levelsChanged(bool heard) {
    if (!heard) {
        // Any unheard reading restarts the count, so the stretch must be unbroken.
        since_.reset();
        return false;
    }
    const double now = clock_->monotonicSeconds();
    if (!since_)
        since_ = now;
    // The first heard reading only starts the count. A reading exactly `seconds` after the start
    // still returns false.
    return now - *since_ > seconds;
}

} // namespace tolvane
