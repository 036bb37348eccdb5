/*
 * Builds the one-line texts of the trace, each from a fixed prefix, shortest-form numbers and an
 * error's description. The Mixcloud calls are named instead by the short code of ErrorWords. A
 * link passes first through Secrets::redacted and then through the local query masking, so its
 * user information and every query value are hidden before the text reaches TraceLog.
 */
#include "model/TraceMessages.h"

#include "online/ErrorWords.h"
#include "online/Secrets.h"
#include "support/NumberFormat.h"

#include <algorithm>

namespace tolvane::TraceMessages {
namespace {

std::string flag(bool value) {
    return value ? "true" : "false";
}

/**
    The link with every value of its query written "[redacted]": any parameter may carry a
    password or a token, not only the ones known by name. The names stay, to tell what the link
    asked; an item without a value, and the fragment, stay as they are.
*/
std::string withQueryValuesMasked(std::string_view link) {
    // The first '?' or '#' decides: a link with no query, or one whose fragment comes first, is
    // returned unchanged, since a '?' inside a fragment starts no query.
    const auto query = link.find_first_of("?#");
    if (query == std::string_view::npos || link[query] == '#')
        return std::string(link);
    // The query ends at the next '#' or at the link's end; for "a?x=1#f" the query is at 1 and the
    // end at 5.
    const auto end = std::min(link.find('#', query), link.size());
    std::string out(link.substr(0, query + 1));
    // Walks the items split by '&', copying one item per pass and stopping once an item reaches
    // the query's end.
    for (auto item = query + 1;;) {
        const auto next = std::min(link.find('&', item), end);
        const auto value = link.substr(item, next - item).find('=');
        // An item with no '=' or with nothing after it, such as "flag" or "key=", is copied whole;
        // otherwise the name and '=' stay, so "x=1" becomes "x=[redacted]".
        if (value == std::string_view::npos || item + value + 1 == next)
            out += link.substr(item, next - item);
        else
            out.append(link.substr(item, value + 1)).append("[redacted]");
        if (next == end)
            break;
        out += '&';
        item = next + 1;
    }
    // The fragment, from '#' on, is appended untouched; with no fragment the end is the size and
    // nothing is added.
    out += link.substr(end);
    return out;
}

} // namespace

std::string description(const std::exception_ptr& error) {
    // Rethrows the stored error to reach its message; a null pointer skips the rethrow and, like a
    // value that is no std::exception, falls through to the fixed text.
    try {
        if (error)
            std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
    }
    return "unknown error";
}

std::string source(std::string_view sourceName, bool manual, const std::vector<PreflightFinding>& findings) {
    std::string text = "source: ";
    text += sourceName;
    text += manual ? " (manual) | " : " (automatic) | ";
    // The findings follow the " | " separator, joined by "; "; an empty list leaves the text
    // ending in " | ".
    for (std::size_t i = 0; i < findings.size(); ++i) {
        if (i > 0)
            text += "; ";
        text += toString(findings[i].severity);
        text += ": ";
        text += findings[i].title;
    }
    return text;
}

std::string message(std::string_view text) {
    return "message: " + std::string(text);
}

std::string takeStarted(std::string_view path) {
    return "take: started, " + std::string(path);
}

std::string takeDidNotStart(const std::exception_ptr& error) {
    return "take: did not start, " + description(error);
}

std::string takeStop(const std::exception_ptr& error) {
    return "take: stop, " + description(error);
}

std::string meter(const std::exception_ptr& error) {
    return "meter: " + description(error);
}

std::string microphone(bool allowed) {
    return std::string("microphone: ") + (allowed ? "allowed" : "blocked");
}

std::string overviewCannotRead(std::string_view takeName) {
    return "overview: cannot read " + std::string(takeName);
}

std::string playbackStarted(std::string_view fileName, double duration) {
    return "playback: started " + std::string(fileName) + ", " + NumberFormat::shortest(duration) + " s";
}

std::string playbackProgress(double time, float peakDB, bool paused) {
    return "playback: " + NumberFormat::shortest(time) + " s, peak " + NumberFormat::shortest(peakDB) +
           " dB, paused " + flag(paused);
}

std::string playbackReachedEnd(double position, double length) {
    return "playback: reached the end at " + NumberFormat::shortest(position) + " of " +
           NumberFormat::shortest(length) + " s";
}

std::string link(std::string_view text, bool allowed) {
    // Masked on its own: a masked value would run on into the separator that follows the link.
    return "link: " + withQueryValuesMasked(Secrets::redacted(text)) + ", allowed " + flag(allowed);
}

std::string exportFailed(const std::exception_ptr& error) {
    return "export: " + description(error);
}

std::string copyFailed(const std::exception_ptr& error) {
    return "copy: " + description(error);
}

std::string musicFailed(const std::exception_ptr& error) {
    return "music: " + description(error);
}

std::string desktop(std::string_view reason) {
    return "desktop: " + std::string(reason);
}

std::string mixcloudRouteNotAnswering() {
    return "mixcloud route: not answering";
}

std::string mixcloudConnect(const std::exception_ptr& error) {
    // Mixcloud failures are traced by ErrorWords' short code, not by the error's own description.
    return "mixcloud connect: " + ErrorWords::code(error);
}

std::string mixcloudDisconnect(const std::exception_ptr& error) {
    return "mixcloud disconnect: " + ErrorWords::code(error);
}

std::string mixcloudUpload(const std::exception_ptr& error) {
    return "mixcloud upload: " + ErrorWords::code(error);
}

std::string updateFeedIgnored(const UpdateFeed::Problem& problem) {
    return "update feed ignored: " + std::string(problem.what());
}

} // namespace tolvane::TraceMessages
