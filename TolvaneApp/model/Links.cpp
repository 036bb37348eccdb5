// Links: the member of AppModel that acts on `tolvane:` links from shortcuts, button decks and
// scripts, once the user has allowed them.

#include "model/AppModel.h"

#include "model/TraceMessages.h"
#include "online/UrlReference.h"
#include "support/TextCompare.h"

namespace tolvane {
namespace {

using Refusal = std::optional<std::string>;

/** What a link's host asks for; the refusal says why what it names does not hold. */
struct Verb {
    const char* host;
    Refusal (*act)(AppModel& model);
};

Refusal chooseLayout(AppModel& model, bool advanced) {
    model.setIsAdvanced(advanced);
    model.setShowsTakes(false);
    return std::nullopt;
}

/** Record as the link asks it; the start hears why no take records or starts. */
Refusal record(AppModel& model) {
    constexpr const char* notStarted = "Tolvane did not start a take: ";
    // Record is silent while a take ends; to a script that take is not the one it asked for.
    if (model.takeEnding())
        return std::string(notStarted) + "the last take is still ending. Try again once it is saved.";
    model.record();
    // Without a source yet, the press waits for the one that listening picks.
    const bool waitsForSource = !model.selected() && (model.detecting() || !model.accessDecided());
    if (model.recorder() || model.starting() || waitsForSource)
        return std::nullopt;
    return notStarted + model.errorMessage().value_or("it was refused.");
}

Refusal stop(AppModel& model) {
    if (model.recorder())
        model.stopTake();
    return std::nullopt;
}

Refusal toggle(AppModel& model) {
    return model.recorder() ? stop(model) : record(model);
}

constexpr Verb verbs[] = {
    {"record", record},
    {"stop", stop},
    {"toggle", toggle},
    {"play",
     [](AppModel& model) -> Refusal {
         if (const auto newest = model.newestTake())
             model.play(*newest);
         return {};
     }},
    {"stop-playback",
     [](AppModel& model) -> Refusal {
         model.stopPlayback();
         return {};
     }},
    {"takes",
     [](AppModel& model) -> Refusal {
         model.setShowsTakes(true);
         return {};
     }},
    {"deck",
     [](AppModel& model) -> Refusal {
         model.setShowsTakes(false);
         return {};
     }},
    {"simple", [](AppModel& model) { return chooseLayout(model, false); }},
    {"advanced", [](AppModel& model) { return chooseLayout(model, true); }},
};

} // namespace

std::optional<std::string> AppModel::linkHost(const std::string& link) {
    const auto url = UrlReference::parse(link);
    if (!url || !url->scheme || !TextCompare::equalIgnoringCase(*url->scheme, "tolvane") || !url->authority ||
        url->authority->host.empty())
        return std::nullopt;
    return url->authority->host;
}

void AppModel::traceLink(const std::string& link) {
    trace([&] { return TraceMessages::link(link, allowsURLControl_); });
}

std::optional<std::string> AppModel::handleLink(const std::string& link) {
    traceLink(link);
    const auto host = linkHost(link);
    if (!allowsURLControl_) {
        const std::string refusal = "A link asked Tolvane to " + host.value_or("act") +
                                    ". Links are ignored until you allow them in Settings";
        showError(refusal + ".");
        return refusal + " (\"Let links control recording\").";
    }
    if (!host)
        return std::nullopt;
    for (const auto& verb : verbs)
        if (*host == verb.host)
            return verb.act(*this);
    return std::nullopt;
}

} // namespace tolvane
