#pragma once

#include "platform/net/HttpClient.h"

#include <cstdint>
#include <stdexcept>
#include <stop_token>
#include <string>
#include <string_view>

namespace tolvane {

/**
    The sign-in through the product server, which holds the Mixcloud client credentials: its
    address, and the pure, testable steps of the exchange (the browser address, the token request,
    the check that the sign-in route is live, the check of the redirect address, the reading of
    the server's answer). The steps that send a request block, so they run on a worker thread;
    everything else is pure. Any thread.
*/
namespace MixcloudExchange {

/**
    The one-message error of the token exchange through the product server. Two failures are
    equal when their descriptions are.
*/
class Failure : public std::runtime_error {
public:
    explicit Failure(const std::string& description) : std::runtime_error(description) {}
    std::string description() const { return what(); }

    friend bool operator==(const Failure& a, const Failure& b) {
        return std::string_view(a.what()) == std::string_view(b.what());
    }
};

/** The longest access token the product server may hand over, in characters. */
constexpr std::size_t maxTokenCharacters = 512;
constexpr double tokenTimeoutSeconds = 30;

/** The product server's https origin, without a path. */
const std::string& server();

/** "http://127.0.0.1:<port>/mixcloud", where the loopback listener on `port` waits for the browser. */
std::string redirectAddress(std::uint16_t port);

/**
    Whether `text` is exactly a redirect address of the application's own listener: scheme
    "http", host 127.0.0.1, a port in 1024...65535 written without a leading zero, the path
    "/mixcloud", and nothing else (no query, fragment or user). "localhost", a trailing slash or
    a capital in the scheme are refused.
*/
bool isLoopbackRedirect(std::string_view text);

/** The server's "api/mixcloud/authorize" with the one query item "redirect_uri". */
std::string authorizeURL(const std::string& server, const std::string& redirect);

/**
    The POST of `code` and `redirect` to the server's "api/mixcloud/token": a JSON body with
    "code" before "redirect_uri", no blanks, every "/" written "\/".
*/
HttpRequest tokenRequest(const std::string& server, const std::string& code, const std::string& redirect);

/**
    Whether the server's sign-in route answers as a live one does, within `timeoutSeconds`.
    Blocks; never throws: every failure is false.
*/
bool routeIsLive(const std::string& server, HttpClient& session, double timeoutSeconds,
                 std::stop_token stop = {});

/** True exactly for status 400 with a JSON object whose "error" is the text "redirect_uri". */
bool isLiveAnswer(int status, std::string_view data);

/**
    Trades the sign-in `code` for an access token at the product server. Blocks. Throws Failure
    "the redirect is not the app's own listener" before sending anything when `redirect` is not
    one; Failure with the server's "message", or "the Tolvane server answered <status>", when it
    gives no token; HttpError when the request fails.
*/
std::string token(const std::string& code, const std::string& redirect, const std::string& server,
                  HttpClient& session, std::stop_token stop = {});

} // namespace MixcloudExchange
} // namespace tolvane
