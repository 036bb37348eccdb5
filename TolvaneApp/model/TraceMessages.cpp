#include "model/TraceMessages.h"

#include "online/ErrorWords.h"
#include "support/NumberFormat.h"

#include <array>
#include <cstdio>

namespace tolvane::TraceMessages {
namespace {

using Case = UpdateFeed::Problem::Case;

constexpr std::array<std::pair<Case, std::string_view>, 8> problemNames{{
    {Case::missing, "missing"},
    {Case::invalid, "invalid"},
    {Case::unknownKey, "unknownKey"},
    {Case::untrustedHost, "untrustedHost"},
    {Case::tooLarge, "tooLarge"},
    {Case::notJSON, "notJSON"},
    {Case::unsignedFeed, "unsigned"},
    {Case::badSignature, "badSignature"},
}};

bool carriesText(Case reason) {
    return reason == Case::missing || reason == Case::invalid || reason == Case::unknownKey ||
           reason == Case::untrustedHost;
}

std::string quoted(std::string_view text) {
    std::string result = "\"";
    for (const char c : text) {
        switch (c) {
        case '"':
            result += "\\\"";
            break;
        case '\\':
            result += "\\\\";
            break;
        case '\n':
            result += "\\n";
            break;
        case '\r':
            result += "\\r";
            break;
        case '\t':
            result += "\\t";
            break;
        default:
            if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) {
                char escaped[16];
                std::snprintf(escaped, sizeof escaped, "\\u{%02x}",
                              static_cast<unsigned>(static_cast<unsigned char>(c)));
                result += escaped;
            } else {
                result += c;
            }
        }
    }
    return result + "\"";
}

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
    return "link: " + std::string(text) + ", allowed " + flag(allowed);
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

std::string mixcloudRouteNotAnswering() {
    return "mixcloud route: not answering";
}

std::string mixcloudConnect(const std::exception_ptr& error) {
    return "mixcloud connect: " + ErrorWords::code(error);
}

std::string mixcloudUpload(const std::exception_ptr& error) {
    return "mixcloud upload: " + ErrorWords::code(error);
}

std::string updateFeedIgnored(const UpdateFeed::Problem& problem) {
    std::string text = "update feed ignored: ";
    for (const auto& [reason, name] : problemNames)
        if (reason == problem.reason)
            text += name;
    if (carriesText(problem.reason))
        text += "(" + quoted(problem.text) + ")";
    return text;
}

} // namespace tolvane::TraceMessages
