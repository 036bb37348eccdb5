#pragma once

#include "online/UpdateFeed.h"
#include "recorder/PreflightFinding.h"

#include <exception>
#include <string>
#include <string_view>
#include <vector>

namespace tolvane {

/**
    The texts of the trace, one function per event, each beginning with its area's fixed prefix
    ("take: started, ", "playback: ", …) so the problem report reads the same words from every
    build. Numbers are written in the shortest form that reads back as the same value (a duration
    of 1954 s as 1954.0); an error as its description, or as the short code of ErrorWords where
    the line names a code. Pure; build the text inside the callable handed to trace(), so nothing
    is composed while tracing is off.
*/
namespace TraceMessages {

/** "source: " + the source, "manual" or "automatic", and each finding as "severity: title" joined by "; ". */
std::string source(std::string_view sourceName, bool manual, const std::vector<PreflightFinding>& findings);
std::string message(std::string_view text);
std::string takeStarted(std::string_view path);
std::string takeDidNotStart(const std::exception_ptr& error);
std::string takeStop(const std::exception_ptr& error);
std::string meter(const std::exception_ptr& error);
std::string microphone(bool allowed);
/** `takeName`: the file name without its extension. */
std::string overviewCannotRead(std::string_view takeName);
std::string playbackStarted(std::string_view fileName, double duration);
/** `peakDB`: the louder of the two held playback peaks. */
std::string playbackProgress(double time, float peakDB, bool paused);
std::string playbackReachedEnd(double position, double length);
/**
    "link: " + the link + ", allowed " + "true" or "false"; the link's user information and the
    value of every item of its query are written "[redacted]", the items' names staying.
*/
std::string link(std::string_view text, bool allowed);
std::string exportFailed(const std::exception_ptr& error);
std::string copyFailed(const std::exception_ptr& error);
std::string musicFailed(const std::exception_ptr& error);
/** `reason`: why the desktop did not show or open something. */
std::string desktop(std::string_view reason);
std::string mixcloudRouteNotAnswering();
std::string mixcloudConnect(const std::exception_ptr& error);
std::string mixcloudDisconnect(const std::exception_ptr& error);
std::string mixcloudUpload(const std::exception_ptr& error);
/** The problem in its written form: the case name, and the text it carries quoted in parentheses. */
std::string updateFeedIgnored(const UpdateFeed::Problem& problem);

/** An error's own description; "unknown error" for a value that is no std::exception. */
std::string description(const std::exception_ptr& error);

} // namespace TraceMessages
} // namespace tolvane
