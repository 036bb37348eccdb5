/*
 * Builds the addresses and requests of the sign-in through the product server, and reads its
 * answers. Each address appends a path to the server origin after dropping trailing slashes. The
 * redirect check reads the loopback form by hand, and token() refuses to send anything until that
 * check passes. It then accepts a token only on status 200 with a non-empty, bounded
 * "access_token". routeIsLive probes the authorize route with no query and treats the 400
 * "redirect_uri" refusal as the sign that the route is live.
 */
#include "online/MixcloudExchange.h"

#include "online/ProductSite.h"
#include "support/Graphemes.h"
#include "support/Json.h"
#include "support/PercentEncoding.h"

#include <algorithm>
#include <optional>

namespace tolvane {
namespace {

constexpr std::string_view loopbackPrefix = "http://127.0.0.1:";
constexpr std::string_view loopbackPath = "/mixcloud";

/** `server` with `path` appended as one more path segment. */
std::string appended(const std::string& server, std::string_view path) {
    std::string url = server;
    while (!url.empty() && url.back() == '/')
        url.pop_back();
    return url + "/" + std::string(path);
}

/** JSON as the product server's contract writes it: every "/" escaped. */
std::string withEscapedSlashes(const std::string& json) {
    std::string out;
    out.reserve(json.size() + 8);
    for (const char c : json) {
        if (c == '/')
            out += '\\';
        out += c;
    }
    return out;
}

} // namespace

const std::string& MixcloudExchange::server() {
    // The origin is built once, on the first call; C++ makes the initialisation of a
    // function-local static thread-safe.
    static const std::string origin = "https://" + std::string(ProductSite::host);
    return origin;
}

std::string MixcloudExchange::redirectAddress(std::uint16_t port) {
    return std::string(loopbackPrefix) + std::to_string(port) + std::string(loopbackPath);
}

bool MixcloudExchange::isLoopbackRedirect(std::string_view text) {
    // Anything that equals the address rebuilt from its own port passes every other rule too,
    // so the exact form is the whole test.
    if (!text.starts_with(loopbackPrefix) || !text.ends_with(loopbackPath))
        return false;
    const std::string_view digits =
        text.substr(loopbackPrefix.size(), text.size() - loopbackPrefix.size() - loopbackPath.size());
    // At most five digits keeps stoi well inside int. Refusing a leading zero rejects "08080", so
    // a text that passes is exactly what redirectAddress builds for its port.
    if (digits.empty() || digits.size() > 5 || digits.front() == '0' ||
        !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return false;
    const int port = std::stoi(std::string(digits));
    // "65536" passes the digit test but fails here, and so does "1023".
    return port >= 1024 && port <= 65535;
}

std::string MixcloudExchange::authorizeURL(const std::string& server, const std::string& redirect) {
    return appended(server, "api/mixcloud/authorize") + "?" +
           PercentEncoding::query({{"redirect_uri", redirect}});
}

HttpRequest MixcloudExchange::tokenRequest(const std::string& server, const std::string& code,
                                           const std::string& redirect) {
    HttpRequest request;
    request.method = "POST";
    request.url = appended(server, "api/mixcloud/token");
    request.timeout = tokenTimeoutSeconds;
    request.headers = {{"Content-Type", "application/json"}, {"Accept", "application/json"}};
    request.body = withEscapedSlashes(Json::compact(JsonValue{{"code", code}, {"redirect_uri", redirect}}));
    return request;
}

bool MixcloudExchange::routeIsLive(const std::string& server, HttpClient& session, double timeoutSeconds,
                                   std::stop_token stop) {
    HttpRequest probe;
    probe.url = appended(server, "api/mixcloud/authorize");
    probe.headers = {{"Accept", "application/json"}};
    probe.timeout = timeoutSeconds;
    probe.timeoutKind = HttpRequest::Timeout::total;
    try {
        const HttpResponse answer = session.send(probe, stop);
        return isLiveAnswer(answer.status, answer.body);
    } catch (const std::exception&) {
        return false;
    }
}

bool MixcloudExchange::isLiveAnswer(int status, std::string_view data) {
    // A live route refuses the probe because it carries no redirect_uri; any other status, 200
    // included, counts as not live.
    if (status != 400)
        return false;
    const auto object = Json::parseObject(data);
    return object && Json::textMember(*object, "error") == "redirect_uri";
}

std::string MixcloudExchange::token(const std::string& code, const std::string& redirect,
                                    const std::string& server, HttpClient& session, std::stop_token stop) {
    if (!isLoopbackRedirect(redirect))
        throw Failure("the redirect is not the app's own listener");
    const HttpResponse answer = session.send(tokenRequest(server, code, redirect), stop);
    const auto object = Json::parseObject(answer.body);
    if (object) {
        // Graphemes::first keeps at most maxTokenCharacters characters. When that prefix is
        // shorter than the whole token, the token is too long: a 600-character token is refused, a
        // 512-character one passes.
        if (const auto token = Json::textMember(*object, "access_token");
            answer.status == 200 && token && !token->empty() &&
            Graphemes::first(*token, maxTokenCharacters).size() == token->size())
            return *token;
        // When the token is refused or the status is not 200, the server's "message" becomes the
        // error if the object has one.
        if (const auto message = Json::textMember(*object, "message"))
            throw Failure(*message);
    }
    // Also reached when the body is not a JSON object at all.
    throw Failure("the Tolvane server answered " + std::to_string(answer.status));
}

} // namespace tolvane
