/*
 * Runs MixcloudSignIn end to end and through its failure paths. A sign-in opens a browser at an
 * authorize address that carries a loopback redirect, then waits for the code on that listener. It
 * trades the code for a token, either through the product server or directly with the app's
 * keychain credentials. It then asks /me/ for the user name and stores the account in the
 * keychain. The SignIn fixture joins a ManualExecutor, a MemoryKeychain and a FakeBrowser into one
 * sign-in, and pumps the executor on real time until an outcome arrives. The network is either an
 * HttpTestRig serving fake routes or a ScriptedHttpClient replaying answers. After each run, tests
 * read the chosen port back from the opened URL and check the keychain and that the listener has
 * closed.
 */
#include "online/MixcloudSignIn.h"

#include "fixtures/FakeBrowser.h"
#include "fixtures/HttpTestRig.h"
#include "fixtures/LoopbackPeer.h"
#include "online/ErrorWords.h"
#include "online/LibraryError.h"
#include "online/UrlReference.h"
#include "platform/keychain/MemoryKeychain.h"
#include "platform/net/HttpError.h"
#include "platform/net/ScriptedHttpClient.h"
#include "support/ManualExecutor.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using namespace tolvane;
using namespace tolvane::test;

namespace {

using Clock = std::chrono::steady_clock;
using Stored = MemoryKeychain::StoredItem;

// The callback page must contain this text after a successful sign-in.
const std::string connectedPage = "Tolvane is connected to Mixcloud. You can close this tab.";

/** The value of the query item `name` of `url`, or none. */
std::optional<std::string> queryItem(const std::string& url, const std::string& name) {
    // Gives none when the url does not parse or lacks the item; only the first item with that name
    // counts.
    const auto parsed = UrlReference::parse(url);
    const auto* item = parsed ? parsed->firstItem(name) : nullptr;
    return item ? item->value : std::nullopt;
}

/** A sign-in on virtual time, its browser and its keychain; the network is the test's. */
class SignIn {
public:
    // The keychain is seeded with app credentials and an earlier account, so failures can prove
    // the old account survives. The open callback records each url before calling openBrowser, so
    // tests may replace openBrowser after construction and opened still fills.
    SignIn(HttpClient& session, Mixcloud::Endpoints endpoints) {
        keychain.add("Tolvane Mixcloud app", "client-1", "s3cret");
        keychain.add("Tolvane Mixcloud", "old-dj", "old-token");
        signIn = std::make_unique<MixcloudSignIn>(
            executor, session, keychain,
            [this](const std::string& url) {
                opened.push_back(url);
                return openBrowser(url);
            },
            std::move(endpoints));
    }

    /** Starts the sign-in and runs the executor until it ends, or `guardSeconds` of real time pass. */
    void run(std::optional<Mixcloud::App> app, double guardSeconds = 30) {
        // The completion only stores the outcome; pump then runs until it is set.
        signIn->authorizeMixcloud(std::move(app), [this](const MixcloudSignIn::Outcome& o) { outcome = o; });
        pump(guardSeconds);
    }

    void pump(double guardSeconds = 30) {
        // The guard is real time, not executor time. When it expires, outcome stays empty and
        // result() reports "(still running)".
        const auto deadline = Clock::now() + std::chrono::duration<double>(guardSeconds);
        while (!outcome && Clock::now() < deadline) {
            // The loop sleeps 1 ms only when no task ran, which gives replies arriving on network
            // threads time to post work.
            if (executor.drain() == 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    /** "account <user> <token>", or the error's trace code. */
    std::string result() const {
        if (!outcome)
            return "(still running)";
        if (outcome->account)
            return "account " + outcome->account->username + " " + outcome->account->token;
        // ErrorWords::code turns the error into the trace text the rows compare, such as "URLError
        // -1005".
        return ErrorWords::code(outcome->error);
    }

    std::uint16_t port() const {
        const auto redirect = queryItem(opened.at(0), "redirect_uri");
        return static_cast<std::uint16_t>(std::stoi(redirect->substr(redirect->rfind(':') + 1)));
    }

    /** Whether the callback still takes connections; it closes shortly after stop(). */
    bool listening() const {
        const auto deadline = Clock::now() + std::chrono::seconds(5);
        // Polls for up to 5 seconds, because the listener closes shortly after stop. It reports
        // true only if connections still succeed after that.
        while (LoopbackPeer(port()).connected()) {
            if (Clock::now() > deadline)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    }

    // By default the FakeBrowser follows the url; tests swap this to skip pages, fail or throw.
    std::function<bool(const std::string&)> openBrowser = [this](const std::string& url) {
        return browser.open(url);
    };
    ManualExecutor executor;
    MemoryKeychain keychain;
    FakeBrowser browser;
    std::vector<std::string> opened;
    std::optional<MixcloudSignIn::Outcome> outcome;
    // Declared last, so it is destroyed before the executor, keychain and browser it was given.
    std::unique_ptr<MixcloudSignIn> signIn;
};

/** Mixcloud's authorization page: straight back to the redirect, with a code unless refused. */
void serveMixcloudAuthorization(HttpTestRig& rig, const std::string& code) {
    // Sends the browser straight back to redirect_uri with the code. It echoes state only when one
    // was sent, so both the server mode, which sends none, and the direct mode can share this
    // route.
    rig.on("GET", "/oauth/authorize", [code](const httplib::Request& request, httplib::Response& response) {
        std::string back = request.get_param_value("redirect_uri") + "?code=" + code;
        if (request.has_param("state"))
            back += "&state=" + request.get_param_value("state");
        response.set_redirect(back);
    });
}

void serveMe(HttpTestRig& rig, std::string* asked) {
    // Records the target so the test can see how the token is encoded in the query.
    rig.on("GET", "/me/", [asked](const httplib::Request& request, httplib::Response& response) {
        *asked = request.target;
        response.set_content(R"({"username":"dj-one","key":"/dj-one/"})", "application/json");
    });
}

// ---- Both modes, end to end ------------------------------------------------------------------------

TEST(MixcloudSignIn, ConnectsThroughTheProductServer) {
    HttpTestRig rig;
    const auto session = rig.client();
    // The product server leads the browser through Mixcloud's page, then trades the code itself.
    rig.on("GET", "/api/mixcloud/authorize",
           [&](const httplib::Request& request, httplib::Response& response) {
               // The product route forwards the browser's redirect_uri to the rig's Mixcloud page,
               // re-encoded as one query value.
               response.set_redirect(
                   rig.httpsURL("/oauth/authorize?client_id=server-app&redirect_uri=") +
                   httplib::detail::encode_query_param(request.get_param_value("redirect_uri")));
           });
    // The code is given already encoded. The listener decodes "c0de%2F1" to "c0de/1", which the
    // exchanged body below shows as c0de\/1.
    serveMixcloudAuthorization(rig, "c0de%2F1");
    std::string exchanged;
    rig.on("POST", "/api/mixcloud/token", [&](const httplib::Request& request, httplib::Response& response) {
        exchanged = request.body;
        response.set_content(R"({"access_token":"t0k/en+1"})", "application/json");
    });
    std::string asked;
    serveMe(rig, &asked);

    // All three endpoints point at the rig. Passing no App selects the product-server mode.
    SignIn signIn(*session, {rig.httpsURL(""), rig.httpsURL(""), rig.httpsURL("")});
    signIn.run(std::nullopt);
    EXPECT_EQ(signIn.result(), "account dj-one t0k/en+1");

    const std::string redirect = "http://127.0.0.1:" + std::to_string(signIn.port()) + "/mixcloud";
    ASSERT_EQ(signIn.opened.size(), 1u);
    EXPECT_EQ(signIn.opened[0],
              rig.httpsURL("/api/mixcloud/authorize?redirect_uri=http%3A%2F%2F127.0.0.1%3A" +
                           std::to_string(signIn.port()) + "%2Fmixcloud"));
    // The server mode carries no state in the browser address.
    EXPECT_EQ(queryItem(signIn.opened[0], "state"), std::nullopt);
    const auto page = signIn.browser.page();
    ASSERT_TRUE(page);
    EXPECT_EQ(page->status, 200);
    EXPECT_NE(page->body.find(connectedPage), std::string::npos);

    EXPECT_EQ(exchanged, R"({"code":"c0de\/1","redirect_uri":"http:\/\/127.0.0.1:)" +
                             std::to_string(signIn.port()) + R"(\/mixcloud"})");
    // The token "t0k/en+1" reaches /me/ percent-encoded as t0k%2Fen%2B1.
    EXPECT_EQ(asked, "/me/?access_token=t0k%2Fen%2B1");
    // The earlier account is gone and dj-one holds the new token, while the app credentials are
    // untouched.
    EXPECT_EQ(signIn.keychain.items(), (std::vector<Stored>{{"Tolvane Mixcloud app", "client-1", "s3cret"},
                                                            {"Tolvane Mixcloud", "dj-one", "t0k/en+1"}}));
    EXPECT_FALSE(signIn.listening());
}

TEST(MixcloudSignIn, ConnectsDirectlyWithTheAppsOwnCredentialsAndAFreshState) {
    HttpTestRig rig;
    const auto session = rig.client();
    serveMixcloudAuthorization(rig, "abc");
    std::string traded;
    rig.on("GET", "/oauth/access_token", [&](const httplib::Request& request, httplib::Response& response) {
        traded = request.target;
        // A plain-text form with leading spaces and a trailing newline, which the token reader
        // must trim.
        response.set_content("  access_token=t0k3n&token_type=bearer\n", "text/plain");
    });
    std::string asked;
    serveMe(rig, &asked);
    // The product endpoint is unreachable, so any use of it in direct mode would end the sign-in
    // with an error.
    const Mixcloud::Endpoints endpoints{"https://product.invalid", rig.httpsURL(""), rig.httpsURL("")};

    SignIn first(*session, endpoints);
    const auto app = Mixcloud::App::read(first.keychain);
    ASSERT_TRUE(app);
    first.run(app);
    EXPECT_EQ(first.result(), "account dj-one t0k3n");

    const std::string port = std::to_string(first.port());
    const auto state = queryItem(first.opened.at(0), "state");
    ASSERT_TRUE(state);
    EXPECT_EQ(state->size(), 36u);
    EXPECT_EQ(first.opened[0],
              rig.httpsURL("/oauth/authorize?client_id=client-1&redirect_uri=http%3A%2F%2F127.0.0.1%3A" +
                           port + "%2Fmixcloud&state=" + *state));
    // The direct trade is a GET with client_id, redirect_uri, client_secret and code in the query,
    // in that order.
    EXPECT_EQ(traded, "/oauth/access_token?client_id=client-1&redirect_uri=http%3A%2F%2F127.0.0.1%3A" + port +
                          "%2Fmixcloud&client_secret=s3cret&code=abc");
    EXPECT_EQ(asked, "/me/?access_token=t0k3n");
    EXPECT_EQ(Mixcloud::Account::read(first.keychain), (Mixcloud::Account{"t0k3n", "dj-one"}));

    SignIn second(*session, endpoints);
    second.run(app);
    EXPECT_EQ(second.result(), "account dj-one t0k3n");
    // A second sign-in with the same app draws a new state rather than reusing the first one.
    EXPECT_NE(queryItem(second.opened.at(0), "state"), state);
}

TEST(MixcloudSignIn, RunsWholeForACallerThatWaits) {
    HttpTestRig rig;
    const auto session = rig.client();
    rig.on("GET", "/api/mixcloud/authorize",
           [&](const httplib::Request& request, httplib::Response& response) {
               // Skips Mixcloud's page and returns straight to the redirect with a code.
               response.set_redirect(request.get_param_value("redirect_uri") + "?code=c");
           });
    rig.on("POST", "/api/mixcloud/token", [&](const httplib::Request&, httplib::Response& response) {
        response.set_content(R"({"access_token":"t0k3n"})", "application/json");
    });
    std::string asked;
    serveMe(rig, &asked);
    const Mixcloud::Endpoints endpoints{rig.httpsURL(""), rig.httpsURL(""), rig.httpsURL("")};
    MemoryKeychain keychain;
    FakeBrowser browser;
    const auto open = [&](const std::string& url) { return browser.open(url); };

    // The blocking form returns the Account itself and also stores it, as the keychain read below
    // shows.
    EXPECT_EQ(MixcloudSignIn::authorizeAndWait(*session, keychain, open, std::nullopt, endpoints),
              (Mixcloud::Account{"t0k3n", "dj-one"}));
    EXPECT_EQ(Mixcloud::Account::read(keychain), (Mixcloud::Account{"t0k3n", "dj-one"}));
    try {
        MixcloudSignIn::authorizeAndWait(
            *session, keychain, [](const std::string&) { return false; }, std::nullopt, endpoints);
        ADD_FAILURE() << "a sign-in without a browser succeeded";
    } catch (const LibraryError& error) {
        // When opening fails, it throws a LibraryError instead of returning.
        EXPECT_EQ(error.description(), "the web browser could not be opened");
    }
}

// ---- Refusals and failures -------------------------------------------------------------------------

/** A browser that skips Mixcloud's pages: it goes straight back to the redirect with `query`. */
std::function<bool(const std::string&)> straightBack(FakeBrowser& browser, std::string query) {
    // Appends the state from the opened url unless the query brings its own, so only the
    // foreign-state test fails the state check. The browser is captured by reference and must
    // outlive the returned function.
    return [&browser, query](const std::string& url) {
        std::string back = *queryItem(url, "redirect_uri") + "?" + query;
        if (const auto state = queryItem(url, "state"); state && query.find("state=") == std::string::npos)
            back += "&state=" + *state;
        return browser.open(back);
    };
}

// One failure row: direct picks the app-credentials mode, answers are queued in order, and
// requests is how many requests the session must record.
struct FailureCase {
    const char* what;
    bool direct;
    std::string redirectQuery;
    std::vector<std::pair<int, std::string>> answers;
    std::string outcome;
    std::size_t requests;
};

TEST(MixcloudSignIn, EndsEachFailureWithItsErrorAndKeepsTheOldAccount) {
    // A refusal sends nothing, and an exchange failure stops before /me/. A missing or non-string
    // username fails after /me/. In direct mode, a 400 with no access_token gives its own error.
    const FailureCase cases[] = {
        {"refused",
         false,
         "error=access_denied",
         {},
         "LibraryError: Mixcloud did not allow the connection",
         0},
        {"server refuses the code",
         false,
         "code=c",
         {{400, R"({"message":"That sign-in has expired."})"}},
         "exchange: That sign-in has expired.",
         1},
        {"server fails",
         false,
         "code=c",
         {{502, "<html>Bad gateway</html>"}},
         "exchange: the Tolvane server answered 502",
         1},
        {"no user name",
         false,
         "code=c",
         {{200, R"({"access_token":"t"})"}, {200, R"({"user":"dj"})"}},
         "LibraryError: Mixcloud did not say which account connected",
         2},
        {"user name not a text",
         false,
         "code=c",
         {{200, R"({"access_token":"t"})"}, {200, R"({"username":7})"}},
         "LibraryError: Mixcloud did not say which account connected",
         2},
        {"no token from Mixcloud",
         true,
         "code=c",
         {{400, R"({"error":"invalid_grant"})"}},
         "LibraryError: Mixcloud sent no access token",
         1},
    };
    for (const auto& c : cases) {
        ScriptedHttpClient session;
        for (const auto& [status, body] : c.answers)
            session.answer(status, body);
        // Endpoints are left empty because the scripted session replies in queue order, whatever
        // the url.
        SignIn signIn(session, {});
        signIn.openBrowser = straightBack(signIn.browser, c.redirectQuery);
        const auto app = Mixcloud::App::read(signIn.keychain);
        signIn.run(c.direct ? app : std::nullopt);
        EXPECT_EQ(signIn.result(), c.outcome) << c.what;
        EXPECT_EQ(session.sent().size(), c.requests) << c.what;
        // Whatever fails, the earlier account stays in the keychain.
        EXPECT_EQ(Mixcloud::Account::read(signIn.keychain), (Mixcloud::Account{"old-token", "old-dj"}))
            << c.what;
        EXPECT_FALSE(signIn.listening()) << c.what;
    }
}

TEST(MixcloudSignIn, PassesATransportFailureOnUnchanged) {
    ScriptedHttpClient session;
    session.answer(200, R"({"access_token":"t"})");
    // The token answer is used first, then /me/ fails with a transport error that becomes the
    // outcome unchanged.
    session.fail(HttpError(HttpError::Code::networkConnectionLost, "lost"));
    SignIn signIn(session, {});
    signIn.openBrowser = straightBack(signIn.browser, "code=c");
    signIn.run(std::nullopt);
    EXPECT_EQ(signIn.result(), "URLError -1005");
}

TEST(MixcloudSignIn, AnswersAForeignStateWithNotFoundAndTimesOut) {
    ScriptedHttpClient session;
    SignIn signIn(session, {});
    // In direct mode this state differs from the fresh one, so the listener answers 404 and keeps
    // waiting. run() then returns after its 0.5 s guard.
    signIn.openBrowser = straightBack(signIn.browser, "code=c&state=6F1C2A9E-0B7D-4C3A-9E2F-1A2B3C4D5E6F");
    signIn.run(Mixcloud::App::read(signIn.keychain), 0.5);
    const auto page = signIn.browser.page();
    ASSERT_TRUE(page);
    EXPECT_EQ(page->status, 404);
    EXPECT_EQ(signIn.result(), "(still running)");

    // Advancing virtual time by codeTimeoutSeconds fires the timeout, with no request ever sent.
    signIn.executor.advance(MixcloudSignIn::codeTimeoutSeconds);
    signIn.pump();
    EXPECT_EQ(signIn.result(), "LibraryError: Mixcloud sign-in timed out");
    EXPECT_TRUE(session.sent().empty());
    EXPECT_FALSE(signIn.listening());
}

TEST(MixcloudSignIn, EndsAtOnceWhenNoBrowserOpens) {
    const struct {
        std::function<bool(const std::string&)> openBrowser;
        std::string outcome;
    } cases[] = {
        {[](const std::string&) { return false; }, "LibraryError: the web browser could not be opened"},
        {[](const std::string&) -> bool { throw std::runtime_error("xdg-open ended with status 3"); },
         "LibraryError: the web browser could not be opened: xdg-open ended with status 3"},
    };
    for (const auto& c : cases) {
        ScriptedHttpClient session;
        SignIn signIn(session, {});
        signIn.openBrowser = c.openBrowser;
        signIn.run(std::nullopt, 5);
        EXPECT_EQ(signIn.result(), c.outcome);
        try {
            // NoBrowser keeps the address it failed to open, the same one the fixture recorded.
            std::rethrow_exception(signIn.outcome.value().error);
        } catch (const MixcloudSignIn::NoBrowser& error) {
            EXPECT_EQ(error.url(), signIn.opened.at(0));
        } catch (...) {
            ADD_FAILURE() << "not a NoBrowser";
        }
        // No timeout timer is left pending after an immediate failure.
        EXPECT_EQ(signIn.executor.timers(), 0u);
        EXPECT_FALSE(signIn.listening());
    }
}

TEST(MixcloudSignIn, FailsWhenTheKeychainDoesNotKeepTheAccount) {
    ScriptedHttpClient session;
    session.answer(200, R"({"access_token":"t0k3n"})");
    session.answer(200, R"({"username":"dj-one"})");
    SignIn signIn(session, {});
    signIn.openBrowser = straightBack(signIn.browser, "code=c");
    // Makes keychain adds fail; the error names the item that was refused.
    signIn.keychain.setRefusesAdds(true);
    signIn.run(std::nullopt);
    EXPECT_EQ(signIn.result(), "LibraryError: the keyring refused to add the item \"Tolvane Mixcloud\"");
    EXPECT_EQ(Mixcloud::Account::read(signIn.keychain), (Mixcloud::Account{"old-token", "old-dj"}))
        << "a refused add keeps the account that worked until now";
}

TEST(MixcloudSignIn, EndsQuietlyWhenDestroyedMidWay) {
    HttpTestRig rig;
    const auto session = rig.client();
    std::atomic<bool> exchanging = false;
    // The handler blocks, so the sign-in is mid-exchange when it is destroyed.
    rig.on("POST", "/api/mixcloud/token", [&](const httplib::Request&, httplib::Response&) {
        exchanging = true;
        rig.waitUntilClosing();
    });
    SignIn signIn(*session, {rig.httpsURL(""), rig.httpsURL(""), rig.httpsURL("")});
    signIn.openBrowser = straightBack(signIn.browser, "code=c");
    signIn.run(std::nullopt, 0.2);
    const auto deadline = Clock::now() + std::chrono::seconds(10);
    while (!exchanging && Clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_TRUE(exchanging);

    // Destroys the sign-in while its request is in flight. The following drain must not deliver an
    // outcome, and the listener must close.
    signIn.signIn.reset();
    signIn.executor.drain();
    EXPECT_EQ(signIn.result(), "(still running)");
    EXPECT_FALSE(signIn.listening());
}

// ---- Mixcloud's token answer -----------------------------------------------------------------------

TEST(MixcloudSignIn, ReadsTheTokenFromJsonOrAForm) {
    // The reader accepts a JSON object with a string access_token, or else a form body with
    // surrounding whitespace trimmed. In the form, the first access_token wins and its value is
    // percent-decoded, so a%2Fb gives a/b. An empty value is allowed, but a key without '=' or a
    // raw space yields none.
    const struct {
        std::string body;
        std::optional<std::string> token;
    } cases[] = {
        {R"({"access_token":"t0k3n","token_type":"bearer"})", "t0k3n"},
        {R"({"token":"t0k3n"})", std::nullopt},
        {R"({"access_token":42})", std::nullopt},
        {R"({"error":"x","access_token=t0k3n":1})", std::nullopt},
        {" \r\n access_token=t0k3n&token_type=bearer\n ", "t0k3n"},
        {"access_token=a&access_token=b", "a"},
        {"x=1&access_token=a%2Fb", "a/b"},
        {"access_token=", ""},
        {"access_token&x=1", std::nullopt},
        {"x=1", std::nullopt},
        {"", std::nullopt},
        {R"(["access_token"])", std::nullopt},
        {"access_token=a b", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MixcloudSignIn::accessTokenFromAnswer(c.body), c.token) << c.body;
}

} // namespace
