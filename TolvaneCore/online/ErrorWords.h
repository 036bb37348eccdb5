#pragma once

#include <exception>
#include <string>
#include <string_view>

namespace tolvane {

/**
    Turns any error into words: a short code for the trace log, or a lower-case reason that
    completes a sentence shown to the user. The HTTP layer's transport errors come first (so a
    failed request is never worded by its C++ type), then the system's one-message errors
    (LibraryError, MixcloudExchange::Failure, CaptureError), whose descriptions pass through
    Secrets::redacted before any prefix is added; anything else, std::system_error included,
    falls back to a code of its category or type. Pure; any thread. The exception_ptr forms take
    errors handed over from other threads; a value that is not a std::exception counts as an
    error of the type "unknown".
*/
namespace ErrorWords {

/** "URLError -1001", "LibraryError: …", "exchange: …", "CaptureError: …", or category and code. */
std::string code(const std::exception& error);
std::string code(const std::exception_ptr& error);

/** A clause such as "Mixcloud took too long to answer" for the remote party `service`. */
std::string reason(const std::exception& error, std::string_view service);
std::string reason(const std::exception_ptr& error, std::string_view service);

/** The whole message shown when a take could not be posted. */
std::string mixcloudUploadFailed(const std::exception& error);
std::string mixcloudUploadFailed(const std::exception_ptr& error);

} // namespace ErrorWords
} // namespace tolvane
