// Links: the member of AppModel that acts on `tolvane:` links from shortcuts, button decks and
// scripts, once the user has allowed them.

#include "model/AppModel.h"

#include "model/TraceMessages.h"
#include "online/UrlReference.h"
#include "support/TextCompare.h"

namespace tolvane {
namespace {

/** What a link's host asks for. */
struct Verb {
    const char* host;
    void (*act)(AppModel& model);
};

void chooseLayout(AppModel& model, bool advanced) {
    model.setIsAdvanced(advanced);
    model.setShowsTakes(false);
}

constexpr Verb verbs[] = {
    {"record", [](AppModel& model) { model.record(); }},
    {"stop",
     [](AppModel& model) {
         if (model.recorder())
             model.stopTake();
     }},
    {"toggle", [](AppModel& model) { model.toggleTake(); }},
    {"play",
     [](AppModel& model) {
         if (const auto newest = model.newestTake())
             model.play(*newest);
     }},
    {"stop-playback", [](AppModel& model) { model.stopPlayback(); }},
    {"takes", [](AppModel& model) { model.setShowsTakes(true); }},
    {"deck", [](AppModel& model) { model.setShowsTakes(false); }},
    {"simple", [](AppModel& model) { chooseLayout(model, false); }},
    {"advanced", [](AppModel& model) { chooseLayout(model, true); }},
};

} // namespace

std::optional<std::string> AppModel::linkHost(const std::string& link) {
    const auto url = UrlReference::parse(link);
    if (!url || !url->scheme || !TextCompare::equalIgnoringCase(*url->scheme, "tolvane") || !url->authority ||
        url->authority->host.empty())
        return std::nullopt;
    return url->authority->host;
}

void AppModel::handleLink(const std::string& link) {
    trace([&] { return TraceMessages::link(link, allowsURLControl_); });
    const auto host = linkHost(link);
    if (!allowsURLControl_) {
        showError("A link asked Tolvane to " + host.value_or("act") +
                  ". Links are ignored until you allow them in Settings.");
        return;
    }
    if (!host)
        return;
    for (const auto& verb : verbs)
        if (*host == verb.host) {
            verb.act(*this);
            return;
        }
}

} // namespace tolvane
