#pragma once

#include "platform/net/HttpClient.h"

#include <string_view>

namespace tolvane {

/**
    How a followed redirect turns the request of one hop into the next, the rule every HttpClient
    backend keeps (the address rules of HttpAddress are checked on the result by the client). As
    browsers do: 303 turns any request but HEAD into a GET without a body, 301 and 302 turn a POST
    into one, 307 and 308 repeat the request as it was. A hop that leaves the origin (scheme, host
    or port) goes without the headers that carry credentials, so a token meant for one server never
    reaches another. next() reads the location with libcurl, in the network module (NetModule).
    Pure; any thread.
*/
struct HttpRedirect {
    static constexpr int maxRedirects = 16;

    static bool isRedirect(long status);

    /** "Authorization" and "Cookie", in any letter case. */
    static bool carriesCredentials(std::string_view headerName);

    /**
        The request sent to `location` (absolute, or relative to `hop.url`) after `hop` was
        answered with the redirect `status`. Throws HttpError badURL when `location` does not
        resolve to an address.
    */
    static HttpRequest next(const HttpRequest& hop, long status, std::string_view location);
};

} // namespace tolvane
