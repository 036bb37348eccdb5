#include "model/TraceMessages.h"

#include "online/ErrorWords.h"
#include "online/Secrets.h"
#include "support/NumberFormat.h"

namespace tolvane::TraceMessages {
namespace {

std::string flag(bool value) {
    return value ? "true" : "false";
}

} // namespace

std::string description(const std::exception_ptr& error) {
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
    return "link: " + Secrets::redacted(text) + ", allowed " + flag(allowed);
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
