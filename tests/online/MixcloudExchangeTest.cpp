/*
 * Tests the static helpers of MixcloudExchange. These helpers check the loopback redirect address,
 * build the browser's authorize address and the JSON token request, recognise a live sign-in route
 * from its error answer, and trade an authorization code for a token. Pure builders and predicates
 * are checked against case tables. routeIsLive is probed against a local HTTPS rig. token() runs
 * against a ScriptedHttpClient that records each sent request and replays canned answers or
 * transport failures. The local exchange helper folds token()'s result and both exception types
 * into one string, so each case stays a single table row.
 */
#include "online/MixcloudExchange.h"

#include "fixtures/HttpTestRig.h"
#include "platform/net/HttpError.h"
#include "platform/net/ScriptedHttpClient.h"

#include <gtest/gtest.h>

using namespace tolvane;

namespace {

// Every later test passes this redirect; the first test checks that it equals
// redirectAddress(5000).
const std::string redirect = "http://127.0.0.1:5000/mixcloud";

TEST(MixcloudExchange, AcceptsOnlyTheListenersOwnRedirectAddress) {
    const struct {
        const char* text;
        bool accepted;
    } cases[] = {
        {"http://127.0.0.1:1024/mixcloud", true},
        {"http://127.0.0.1:65535/mixcloud", true},
        {"http://127.0.0.1:5000/mixcloud", true},
        {"http://127.0.0.1:1023/mixcloud", false},
        {"http://127.0.0.1:0/mixcloud", false},
        {"http://127.0.0.1:65536/mixcloud", false},
        {"http://127.0.0.1:123456/mixcloud", false},
        {"http://127.0.0.1/mixcloud", false},
        {"http://127.0.0.1:/mixcloud", false},
        {"http://localhost:5000/mixcloud", false},
        {"https://127.0.0.1:5000/mixcloud", false},
        {"HTTP://127.0.0.1:5000/mixcloud", false},
        {"http://127.0.0.1:5000/mixcloud/", false},
        {"http://127.0.0.1:5000/Mixcloud", false},
        {"http://127.0.0.1:5000/mixcloud?x=1", false},
        {"http://127.0.0.1:5000/mixcloud#top", false},
        {"http://dj@127.0.0.1:5000/mixcloud", false},
        {"http://dj:pw@127.0.0.1:5000/mixcloud", false},
        {"http://127.0.0.1:05000/mixcloud", false},
        {"http://127.0.0.1:+5000/mixcloud", false},
        {"http://127.0.0.1:5000/mixcloud http://127.0.0.1:5000/mixcloud", false},
        {"", false},
    };
    // Streaming c.text names the failing row, since a loop otherwise reports only the shared line.
    for (const auto& c : cases)
        EXPECT_EQ(MixcloudExchange::isLoopbackRedirect(c.text), c.accepted) << c.text;
    EXPECT_EQ(MixcloudExchange::redirectAddress(5000), redirect);
}

TEST(MixcloudExchange, BuildsTheBrowserAddressAndTheTokenRequest) {
    EXPECT_EQ(MixcloudExchange::server(), "https://tolvane.app");
    // The redirect is percent-encoded as a single query value, so ':' and '/' become %3A and %2F.
    EXPECT_EQ(
        MixcloudExchange::authorizeURL("https://tolvane.app", redirect),
        "https://tolvane.app/api/mixcloud/authorize?redirect_uri=http%3A%2F%2F127.0.0.1%3A5000%2Fmixcloud");

    // The base is given with a trailing slash to show that the built url does not double it.
    const HttpRequest request = MixcloudExchange::tokenRequest("https://tolvane.app/", "c/1 é", redirect);
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.url, "https://tolvane.app/api/mixcloud/token");
    // In the body, '/' is escaped as \/ and the non-ASCII letter stays as raw bytes. The keys come
    // in the order code, then redirect_uri.
    EXPECT_EQ(request.body, R"({"code":"c\/1 é","redirect_uri":"http:\/\/127.0.0.1:5000\/mixcloud"})");
    const std::vector<std::pair<std::string, std::string>> headers = {{"Content-Type", "application/json"},
                                                                      {"Accept", "application/json"}};
    EXPECT_EQ(request.headers, headers);
    EXPECT_EQ(request.timeout, 30);
}

TEST(MixcloudExchange, KnowsALiveSignInRouteByItsAnswer) {
    // A route is live only on status 400 with a JSON object whose "error" member is the string
    // "redirect_uri". Spacing and extra members are tolerated. A 200, another error text, a
    // numeric error, an array, bare text or an empty body are not live.
    const struct {
        int status;
        const char* body;
        bool live;
    } cases[] = {
        {400, R"({"error":"redirect_uri"})", true},
        {400, R"({ "error" : "redirect_uri", "detail": "missing" })", true},
        {200, R"({"error":"redirect_uri"})", false},
        {400, R"({"error":"code"})", false},
        {400, R"({"error":400})", false},
        {400, R"(["redirect_uri"])", false},
        {400, "redirect_uri", false},
        {400, "", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MixcloudExchange::isLiveAnswer(c.status, c.body), c.live) << c.status << " " << c.body;
}

TEST(MixcloudExchange, ProbesTheRouteAndCountsEveryFailureAsDown) {
    test::HttpTestRig rig;
    const auto session = rig.client();
    std::string asked;
    rig.on("GET", "/api/mixcloud/authorize",
           [&](const httplib::Request& request, httplib::Response& response) {
               // The handler records the target and the Accept header, so the test sees that the
               // probe asks for JSON and adds no query.
               asked = request.target + " " + request.get_header_value("Accept");
               response.status = 400;
               response.set_content(R"({"error":"redirect_uri"})", "application/json");
           });
    EXPECT_TRUE(MixcloudExchange::routeIsLive(rig.httpsURL(""), *session, 4));
    EXPECT_EQ(asked, "/api/mixcloud/authorize application/json");

    rig.on("GET", "/slow/api/mixcloud/authorize",
           [&](const httplib::Request&, httplib::Response&) { rig.waitUntilClosing(); });
    EXPECT_FALSE(MixcloudExchange::routeIsLive(rig.httpsURL("/slow"), *session, 0.3));
    // An unrouted path and a plain-http base also give false instead of an exception.
    EXPECT_FALSE(MixcloudExchange::routeIsLive(rig.httpsURL("/missing"), *session, 4));
    EXPECT_FALSE(MixcloudExchange::routeIsLive("http://example.com", *session, 4));
}

/** The outcome of a token exchange: "token:<t>", "failure:<text>" or "HttpError <code>". */
std::string exchange(ScriptedHttpClient& session, const std::string& redirectAddress = redirect) {
    try {
        // The code and the server are fixed, so rows differ only in the answer or the redirect.
        return "token:" + MixcloudExchange::token("c0de", redirectAddress, "https://tolvane.app", session);
    } catch (const MixcloudExchange::Failure& failure) {
        // Failure carries either the server's own message or the generic "answered <status>"
        // words.
        return "failure:" + failure.description();
    } catch (const HttpError& error) {
        // Transport failures pass through as HttpError, not wrapped in Failure, so the numeric
        // code is kept for comparison.
        return "HttpError " + std::to_string(static_cast<int>(error.code()));
    }
}

// Concatenates piece the given number of times; zero times gives an empty string.
std::string repeated(const std::string& piece, std::size_t times) {
    std::string text;
    for (std::size_t i = 0; i < times; ++i)
        text += piece;
    return text;
}

TEST(MixcloudExchange, TradesTheCodeOrWordsTheServersRefusal) {
    // Characters as people count them: 512 accented letters are more than 512 bytes.
    const std::string longest = repeated("e\xcc\x81", 512);
    // Each row gets a fresh session with one scripted answer. A 512-character token is accepted,
    // and one more character is refused. An empty or non-string token, any status but 200, or a
    // non-object body falls back to the status text. A string "message" wins over that text even
    // on 200.
    const struct {
        int status;
        std::string body;
        std::string outcome;
    } cases[] = {
        {200, R"({"access_token":"t0k3n"})", "token:t0k3n"},
        {200, R"({"access_token":")" + longest + R"("})", "token:" + longest},
        {200, R"({"access_token":")" + longest + R"(x"})", "failure:the Tolvane server answered 200"},
        {200, R"({"access_token":""})", "failure:the Tolvane server answered 200"},
        {200, R"({"access_token":42})", "failure:the Tolvane server answered 200"},
        {201, R"({"access_token":"t0k3n"})", "failure:the Tolvane server answered 201"},
        {400, R"({"message":"That sign-in has expired. Try again."})",
         "failure:That sign-in has expired. Try again."},
        {200, R"({"access_token":"","message":"No token for you."})", "failure:No token for you."},
        {400, R"({"message":7})", "failure:the Tolvane server answered 400"},
        {502, "<html><body>Bad gateway</body></html>", "failure:the Tolvane server answered 502"},
        {200, R"(["t0k3n"])", "failure:the Tolvane server answered 200"},
    };
    for (const auto& c : cases) {
        ScriptedHttpClient session;
        session.answer(c.status, c.body);
        EXPECT_EQ(exchange(session), c.outcome) << c.status << " " << c.body;
        // ASSERT rather than EXPECT, so sent()[0] is never read from an empty vector.
        ASSERT_EQ(session.sent().size(), 1u);
        EXPECT_EQ(session.sent()[0].request.url, "https://tolvane.app/api/mixcloud/token");
    }

    ScriptedHttpClient offline;
    // The expected -1009 is the int value of Code::notConnectedToInternet, rethrown unchanged by
    // token().
    offline.fail(HttpError(HttpError::Code::notConnectedToInternet, "offline"));
    EXPECT_EQ(exchange(offline), "HttpError -1009");
}

TEST(MixcloudExchange, SendsNothingForARedirectThatIsNotTheListeners) {
    ScriptedHttpClient session;
    session.answer(200, R"({"access_token":"t0k3n"})");
    // The redirect fails isLoopbackRedirect before anything is sent, so the queued answer is never
    // used and sent() stays empty.
    EXPECT_EQ(exchange(session, "https://evil.example/mixcloud"),
              "failure:the redirect is not the app's own listener");
    EXPECT_TRUE(session.sent().empty());
}

} // namespace
