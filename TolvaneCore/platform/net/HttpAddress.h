#pragma once

#include <optional>
#include <string>

namespace tolvane {

/**
    The address rules that every HttpClient backend keeps: https to anywhere, plain http only to
    127.0.0.1, and never plain http once a request has been on https. Addresses are read with
    libcurl's URL parser, the one the real client connects with, so the rules and the connection
    never disagree about a host. A plain value; parse() and checked() are pure and may run on any
    thread.
*/
struct HttpAddress {
    static constexpr const char* loopbackHost = "127.0.0.1";

    /** Lower case. */
    std::string scheme;
    /** Lower case. */
    std::string host;
    /** The scheme's default port when the address names none. */
    int port = 0;

    /**
        The address of `url` as libcurl reads it, or nothing when it is no URL. libcurl is in the
        network module (NetModule), loaded on first use: without it this throws HttpError.
    */
    static std::optional<HttpAddress> parse(const std::string& url);

    /**
        The address of `url` when the rules allow it; otherwise throws HttpError badURL,
        unsupportedURL or secureConnectionRequired, carrying `url`. `cameFromHttps` is true for
        a redirect out of an https request.
    */
    static HttpAddress checked(const std::string& url, bool cameFromHttps);

    bool isLoopback() const { return host == loopbackHost; }

    /** Same scheme, host and port: what a browser counts as one origin. */
    bool sameOrigin(const HttpAddress& other) const {
        return scheme == other.scheme && host == other.host && port == other.port;
    }
};

} // namespace tolvane
