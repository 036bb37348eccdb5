#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <stop_token>
#include <string>
#include <utility>
#include <vector>

namespace tolvane {

/** One HTTP request as the online services build it. A plain value. */
struct HttpRequest {
    /** What `timeout` bounds. */
    enum class Timeout {
        /** No byte moves either way for `timeout` seconds, connecting included. */
        idle,
        /** The whole exchange, redirects included, takes longer than `timeout` seconds. */
        total,
    };

    std::string method = "GET";
    std::string url;
    std::vector<std::pair<std::string, std::string>> headers;
    /** Sent as the body when not empty and no `bodyFile` is given. */
    std::string body;
    /** A file sent as the body, read piece by piece while it is sent, never held in memory. */
    std::optional<std::filesystem::path> bodyFile;
    double timeout = 60;
    Timeout timeoutKind = Timeout::idle;
    /** A longer answer body fails the request while it arrives (HttpError dataLengthExceedsMaximum). */
    std::size_t maxResponseBytes = 8 * 1024 * 1024;
};

/** The answer to a request, after any redirects. */
struct HttpResponse {
    int status = 0;
    std::string body;
    /** The address that gave this answer: the request's own, or the last redirect's. */
    std::string finalURL;
};

/**
    The HTTP client of the online services. send() blocks until the answer has arrived, so it is
    called on worker threads, never on the executor; several sends may run at once.

    Every backend keeps the same rules: https only, plain http only to 127.0.0.1; redirects are
    followed (at most 16) as HttpRedirect says, never from https down to http, and without the
    credential headers once they leave the origin; certificates are always checked. A
    transport failure throws HttpError; a body file that cannot be opened throws
    std::system_error. A status of any value is an answer, not a failure.
*/
class HttpClient {
public:
    /** Bytes of the request body sent so far and in all; called on the sending thread. */
    using Progress = std::function<void(std::int64_t sent, std::int64_t total)>;

    virtual ~HttpClient() = default;

    /**
        Sends `request` and waits for its answer. A stop requested through `stop` ends the
        exchange at once with HttpError cancelled. `progress` is called as the body goes out,
        only while the total is known and whenever the count has grown.
    */
    virtual HttpResponse send(const HttpRequest& request, std::stop_token stop = {},
                              Progress progress = {}) = 0;
};

} // namespace tolvane
