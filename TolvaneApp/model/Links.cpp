// Links: the member of AppModel that acts on `tolvane:` links from shortcuts, button decks and
// scripts, once the user has allowed them.

#include "model/AppModel.h"

#include "model/TraceLog.h"
#include "model/TraceMessages.h"
#include "online/UrlReference.h"
#include "support/TextCompare.h"
#include "support/Utf8.h"

#include <utility>

namespace tolvane {
namespace {

using Refusal = std::optional<std::string>;

constexpr const char* notStarted = "Tolvane did not start a take: ";
constexpr const char* notPlayed = "Tolvane did not play a take: ";

/** What a verb tells the start: its refusal now (none: what the link names holds), or once listening ends. */
struct Reply {
    Reply() = default;
    Reply(std::string refusal) : refusal(std::move(refusal)) {}
    Reply(const char* refusal) : refusal(refusal) {}
    static Reply afterListening() {
        Reply reply;
        reply.waits = true;
        return reply;
    }

    Refusal refusal;
    bool waits = false;
};

/** What a link's host asks for. */
struct Verb {
    const char* host;
    Reply (*act)(AppModel& model);
};

Reply chooseLayout(AppModel& model, bool advanced) {
    model.setIsAdvanced(advanced);
    model.setShowsTakes(false);
    return {};
}

/** Record as the link asks it; the start hears why no take records or starts. */
Reply record(AppModel& model) {
    // Record is silent while a take ends; to a script that take is not the one it asked for.
    if (model.takeEnding())
        return std::string(notStarted) + "the last take is still ending. Try again once it is saved.";
    model.record();
    if (model.recorder() || model.starting())
        return {};
    // Without a source yet, the press waits for the one that listening picks.
    if (!model.selected() && (model.detecting() || !model.accessDecided()))
        return Reply::afterListening();
    return notStarted + model.errorMessage().value_or("it was refused.");
}

Reply stop(AppModel& model) {
    if (model.recorder())
        model.stopTake();
    // Record refuses while a take starts, and nothing stops a take before a poll has seen it.
    else if (model.starting())
        return "Tolvane did not stop the take: it is still starting. Try again once it records.";
    return {};
}

Reply toggle(AppModel& model) {
    return model.recorder() || model.starting() ? stop(model) : record(model);
}

Reply play(AppModel& model) {
    const auto newest = model.newestTake();
    if (!newest)
        return std::string(notPlayed) + "there is no take yet.";
    model.play(*newest);
    if (model.playing() && model.playing()->url == newest->url)
        return {};
    return notPlayed + model.errorMessage().value_or("it was refused.");
}

constexpr Verb verbs[] = {
    {"record", record},
    {"stop", stop},
    {"toggle", toggle},
    {"play", play},
    {"stop-playback",
     [](AppModel& model) -> Reply {
         model.stopPlayback();
         return {};
     }},
    {"takes",
     [](AppModel& model) -> Reply {
         model.setShowsTakes(true);
         return {};
     }},
    {"deck",
     [](AppModel& model) -> Reply {
         model.setShowsTakes(false);
         return {};
     }},
    {"simple", [](AppModel& model) { return chooseLayout(model, false); }},
    {"advanced", [](AppModel& model) { return chooseLayout(model, true); }},
};

/** The one link the main window acts on itself, listed with the model's. */
constexpr const char* windowsOwnHost = "guide";

/** Names a link that asks for nothing Tolvane does, as one line for a terminal, and the links there are. */
std::string noSuchLink(const std::string& link) {
    std::string links;
    for (const auto& verb : verbs)
        links += (links.empty() ? "tolvane://" : ", tolvane://") + std::string(verb.host);
    links += std::string(" and tolvane://") + windowsOwnHost + ".";
    const std::string shown = '"' + TraceLog::printable(Utf8::repaired(link)) + '"';
    if (!UrlReference::parse(link))
        return "Tolvane cannot read " + shown +
               " as a link: write spaces, control characters and characters beyond ASCII as %XX. Its "
               "links are " +
               links;
    return "Tolvane has no link " + shown + ". Its links are " + links;
}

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

void AppModel::handleLink(const std::string& link, LinkAnswer answer) {
    traceLink(link);
    const auto host = linkHost(link);
    std::optional<Reply> reply;
    if (!allowsURLControl_) {
        const std::string refusal = "A link asked Tolvane to " + host.value_or("act") +
                                    ". Links are ignored until you allow them in Settings";
        showError(refusal + ".");
        reply = refusal + " (\"Let links control recording\").";
    } else if (host) {
        for (const auto& verb : verbs)
            if (*host == verb.host)
                reply = verb.act(*this);
    }
    // The window shows nothing for a link that names no verb; the start that sent it hears so.
    if (!reply)
        reply = noSuchLink(link);
    if (!answer)
        return;
    if (reply->waits)
        linksAfterListening_.push_back(std::move(answer));
    else
        answer(std::move(reply->refusal));
}

void AppModel::answerLinksAfterListening(bool recordCalled) {
    Refusal refusal;
    if (!recorder_ && !starting_) {
        if (recordCalled)
            refusal = notStarted + errorMessage_.value_or("it was refused.");
        else if (!selected_)
            refusal = std::string(notStarted) + nothingToRecord;
        else
            refusal = std::string(notStarted) + "listening ended too late for this link. Send it again.";
    }
    // Taken out first: each is answered once, whatever the answer sets off.
    for (auto& answer : std::exchange(linksAfterListening_, {}))
        answer(refusal);
}

} // namespace tolvane
