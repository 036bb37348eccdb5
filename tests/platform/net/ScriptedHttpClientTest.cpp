/*
 * Checks a scripted HTTP client that plays queued answers, failures, handlers and redirects in
 * order. It records each request it sends and keeps the same address, redirect and size rules as
 * the real client. Each test queues a script with answer, fail, handle or redirect, drives it
 * through send, then reads sent() and pending() to see what was used and what is left. A request
 * refused before it goes out is not recorded and leaves the script untouched, so the rule checks
 * also prove which requests never went out.
 */
#include "platform/net/ScriptedHttpClient.h"

#include "fixtures/TestEnvironment.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace tolvane;

namespace {

using Code = HttpError::Code;

// Only the URL is set, so method, body, headers and limits keep their defaults unless a test sets
// them.
HttpRequest to(std::string url) {
    HttpRequest request;
    request.url = std::move(url);
    return request;
}

// Returns the code of the HttpError that send throws. If send returns normally, this records a
// test failure and returns Code::unknown, so the caller's comparison fails as well. The default
// stop token has no stop state and never cancels.
Code codeOf(ScriptedHttpClient& client, const HttpRequest& request, std::stop_token stop = {}) {
    try {
        client.send(request, stop);
    } catch (const HttpError& error) {
        return error.code();
    }
    ADD_FAILURE() << "the request did not fail";
    return Code::unknown;
}

TEST(ScriptedHttpClient, PlaysItsScriptInOrderAndKeepsEveryRequest) {
    ScriptedHttpClient client;
    // Three steps are queued, and each send takes the next one in order.
    client.answer(400, R"({"error":"redirect_uri"})");
    client.fail(HttpError(Code::timedOut, "slow"));
    client.handle([](const HttpRequest& request) {
        return HttpResponse{200, request.body, "https://final/"};
    });

    // With no redirect scripted, a plain answer reports the request's own URL as its finalURL.
    const auto first = client.send(to("https://server/api/mixcloud/authorize"));
    EXPECT_EQ(first.status, 400);
    EXPECT_EQ(first.finalURL, "https://server/api/mixcloud/authorize");
    // The second step is the queued failure, so the second send throws it unchanged.
    EXPECT_EQ(codeOf(client, to("https://server/a")), Code::timedOut);

    // The body comes from a file rather than from request.body; "--tolvane-boundary" is 18 bytes,
    // so progress is reported once with 18 of 18.
    const auto file = test::freshFolder("scripted") / "body.multipart";
    std::ofstream(file) << "--tolvane-boundary";
    HttpRequest upload = to("https://api/upload/");
    upload.method = "POST";
    upload.bodyFile = file;
    std::vector<std::int64_t> progress;
    // The handler echoes request.body, but the recorded body below holds the file's contents, so
    // the client reads bodyFile for its record.
    const auto echoed = client.send(upload, {}, [&](std::int64_t sent, std::int64_t total) {
        progress.push_back(sent);
        EXPECT_EQ(total, 18);
    });
    EXPECT_EQ(echoed.finalURL, "https://final/");
    EXPECT_EQ(progress, std::vector<std::int64_t>{18});

    // A failed send is recorded too, which is why the timed-out request sits at index 1 and the
    // upload at index 2.
    const auto sent = client.sent();
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[1].request.url, "https://server/a");
    EXPECT_EQ(sent[2].request.method, "POST");
    EXPECT_EQ(sent[2].body, "--tolvane-boundary");
    EXPECT_EQ(client.pending(), 0u);
}

TEST(ScriptedHttpClient, RunsOutIntoTheFallbackOrAFailure) {
    ScriptedHttpClient client;
    // An empty script with no fallback fails each send as if the host could not be reached.
    EXPECT_EQ(codeOf(client, to("https://nowhere/")), Code::cannotConnectToHost);

    std::stop_source stop;
    stop.request_stop();
    client.answer(200);
    // A stop that was already requested cancels the send before it takes the queued answer, so
    // that answer stays pending.
    EXPECT_EQ(codeOf(client, to("https://x/"), stop.get_token()), Code::cancelled);
    EXPECT_EQ(client.pending(), 1u);

    // The fallback is used only once the script is empty: the first send still gets the queued
    // 200, and every later one gets 204.
    client.setFallback([](const HttpRequest&) { return HttpResponse{204, {}, {}}; });
    EXPECT_EQ(client.send(to("https://x/")).status, 200);
    EXPECT_EQ(client.send(to("https://x/")).status, 204);
    EXPECT_EQ(client.send(to("https://x/")).status, 204);
}

TEST(ScriptedHttpClient, FollowsRedirectsAsTheRealClientDoes) {
    ScriptedHttpClient client;
    // Each redirect is one hop, and one send follows all three queued steps to the final answer.
    client.redirect(307, "/upload/again");
    client.redirect(302, "https://cdn.example/landing");
    client.answer(200, "landed");

    HttpRequest upload = to("https://api.example/upload/");
    upload.method = "POST";
    upload.body = "payload";
    upload.headers = {{"Authorization", "Bearer t0k3n"}, {"Accept", "application/json"}};
    // The 307 keeps the method, body and headers and resolves its relative location against the
    // current URL. The 302 to another host turns the POST into a GET without a body and drops the
    // Authorization header, as the checks below show.
    const auto answer = client.send(upload);
    EXPECT_EQ(answer.body, "landed");
    EXPECT_EQ(answer.finalURL, "https://cdn.example/landing");

    const auto sent = client.sent();
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[1].request.url, "https://api.example/upload/again");
    EXPECT_EQ(sent[1].request.method, "POST");
    EXPECT_EQ(sent[1].body, "payload");
    EXPECT_EQ(sent[1].request.headers, upload.headers);
    EXPECT_EQ(sent[2].request.method, "GET");
    EXPECT_EQ(sent[2].body, "");
    const std::vector<std::pair<std::string, std::string>> withoutToken = {{"Accept", "application/json"}};
    EXPECT_EQ(sent[2].request.headers, withoutToken);

    // The address rules hold on every hop.
    client.redirect(302, "http://api.example/plain");
    // A hop down to plain http to a named host fails the whole send, as a first request to such a
    // URL does.
    EXPECT_EQ(codeOf(client, to("https://api.example/a")), Code::secureConnectionRequired);
    // The loop runs for i from 0 to 16 and so queues 17 redirects to the same path; following them
    // ends in httpTooManyRedirects.
    for (int i = 0; i <= 16; ++i)
        client.redirect(302, "/loop");
    EXPECT_EQ(codeOf(client, to("https://api.example/a")), Code::httpTooManyRedirects);
}

// A stand-in that answered what the real client refuses would hide faults of its callers.
TEST(ScriptedHttpClient, KeepsTheRulesOfTheRealClient) {
    ScriptedHttpClient client;
    client.answer(200, "never");
    EXPECT_EQ(codeOf(client, to("http://example.com/feed")), Code::secureConnectionRequired);
    EXPECT_EQ(codeOf(client, to("ftp://127.0.0.1/feed")), Code::unsupportedURL);
    EXPECT_TRUE(client.sent().empty());
    EXPECT_EQ(client.pending(), 1u);
    EXPECT_EQ(client.send(to("http://127.0.0.1:8080/mixcloud")).body, "never");

    // An answer that came down from https to plain http never arrives.
    client.handle([](const HttpRequest&) {
        // The handler reports a plain http final URL. send checks that URL after the answer and
        // throws with error.url() naming it.
        return HttpResponse{200, "{}", "http://feeds.example/updates.json"};
    });
    try {
        client.send(to("https://feeds.example/updates.json"));
        ADD_FAILURE() << "the redirect to plain http was followed";
    } catch (const HttpError& error) {
        EXPECT_EQ(error.code(), Code::secureConnectionRequired);
        EXPECT_EQ(error.url(), "http://feeds.example/updates.json");
    }

    // The size cap holds as it does while a real answer arrives.
    HttpRequest feed = to("https://feeds.example/updates.json");
    // The cap is inclusive: with a cap of 4 bytes, a 5-byte body fails with
    // dataLengthExceedsMaximum and a 4-byte body arrives whole.
    feed.maxResponseBytes = 4;
    client.answer(200, "12345");
    EXPECT_EQ(codeOf(client, feed), Code::dataLengthExceedsMaximum);
    client.answer(200, "1234");
    EXPECT_EQ(client.send(feed).body, "1234");
}

} // namespace
