#pragma once

#include "platform/net/CurlHttpClient.h"
#include "platform/net/HttpAddress.h"
#include "platform/net/HttpClient.h"

#include <chrono>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>

namespace tolvane {

/**
    What the network module, libtolvane-net.so, does for the core through libcurl: one transfer to
    one address, and the reading of addresses as libcurl reads them. CurlHttpClient, HttpAddress
    and HttpRedirect keep their rules in the core and reach libcurl through this interface alone.

    The module and the program come from one build and share this header: raise interfaceVersion
    with every change to this class or to the types it passes. Any thread; the library lives as
    long as the process.
*/
class NetLibrary {
public:
    static constexpr int interfaceVersion = 1;
    /** The function the module exports (see ModuleLoader). */
    static constexpr const char* entryName = "tolvane_net_library";

    /** What one request to one address brought back, before any redirect is followed. */
    struct Answer {
        long status = 0;
        std::string body;
        std::string location; ///< the redirect's target as libcurl read it; empty when none
        std::string effectiveURL;
    };

    /**
        Sends `request` to `address` (its own URL, already checked by the address rules) and waits
        for the answer, within `deadline` when given, else within the request's idle time-out.
        Throws HttpError and std::system_error as HttpClient::send() says.
    */
    virtual Answer transfer(const HttpRequest& request, const HttpAddress& address,
                            const CurlHttpClient::Options& options, const HttpClient::Progress& progress,
                            std::optional<std::chrono::steady_clock::time_point> deadline,
                            const std::stop_token& stop) const = 0;
    /** HttpAddress::parse(). */
    virtual std::optional<HttpAddress> parse(const std::string& url) const = 0;
    /** `location` read against `base`, as libcurl resolves a Location header; empty when it cannot. */
    virtual std::string resolve(const std::string& base, std::string_view location) const = 0;

protected:
    ~NetLibrary() = default;
};

} // namespace tolvane
