/*
 * Checks CurlHttpClient against an HttpTestRig, which serves the handlers registered with on()
 * over https and loopback http, logs each request it receives, and hands out a client made for it.
 * failureOf sends a request and returns the HttpError code, and can also return the URL that the
 * error names. The tests cover any status counting as an answer, and method, headers and body
 * going out as given. They also cover redirects and the methods they keep, credentials dropped
 * when an origin changes, and refusal of plain http except on loopback. The rest cover the
 * response cap, total and idle time-outs, a body streamed from a file with progress, and
 * cancelling through a stop token.
 */
#include "fixtures/HttpTestRig.h"

#include "fixtures/TestEnvironment.h"
#include "platform/net/CurlHttpClient.h"
#include "platform/net/HttpError.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <fstream>
#include <future>
#include <system_error>
#include <thread>

using namespace tolvane;
using namespace tolvane::test;

namespace {

using Code = HttpError::Code;

/** The code of the HttpError that sending `request` throws, or nothing when it succeeds. */
std::optional<Code> failureOf(HttpClient& client, const HttpRequest& request,
                              std::string* failingURL = nullptr) {
    // A send that throws anything other than HttpError is not caught and fails the test itself.
    try {
        client.send(request);
    } catch (const HttpError& error) {
        if (failingURL)
            *failingURL = error.url();
        return error.code();
    }
    return std::nullopt;
}

HttpRequest get(std::string url) {
    HttpRequest request;
    request.url = std::move(url);
    return request;
}

class CurlHttpClientTest : public testing::Test {
protected:
    HttpTestRig rig;
    // Each test gets a fresh rig and a client made for it, both ended with the fixture.
    std::unique_ptr<CurlHttpClient> client = rig.client();
};

TEST_F(CurlHttpClientTest, AnswersOverHttpsAndLoopbackHttp) {
    rig.on("GET", "/updates.json", [](const httplib::Request& request, httplib::Response& response) {
        // The handler answers 406 unless the Accept header arrived, so a 200 shows the header was
        // sent.
        response.status = request.get_header_value("Accept") == "application/json" ? 200 : 406;
        response.set_content(R"({"version":"1.2"})", "application/json");
    });
    auto request = get(rig.httpsURL("/updates.json?x=1"));
    request.headers = {{"Accept", "application/json"}};
    const auto secure = client->send(request);
    EXPECT_EQ(secure.status, 200);
    EXPECT_EQ(secure.body, R"({"version":"1.2"})");
    // With no redirect, the final URL is the one asked for, query included.
    EXPECT_EQ(secure.finalURL, rig.httpsURL("/updates.json?x=1"));

    request.url = rig.httpURL("/updates.json");
    EXPECT_EQ(client->send(request).status, 200);

    // A status of any value is an answer.
    EXPECT_EQ(client->send(get(rig.httpsURL("/missing"))).status, 404);

    const auto log = rig.requests();
    // The log keeps every request the rig answered in order, the 404 included.
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[0].scheme, "https");
    EXPECT_EQ(log[0].target, "/updates.json?x=1");
    EXPECT_EQ(log[1].scheme, "http");
}

TEST_F(CurlHttpClientTest, SendsMethodHeadersAndBody) {
    rig.on("POST", "/api/mixcloud/token", [](const httplib::Request& request, httplib::Response& response) {
        response.status = 400;
        // The echo puts the Content-Type and the body together, so an empty type shows up as a
        // leading space.
        response.set_content(request.get_header_value("Content-Type") + " " + request.body, "text/plain");
    });
    HttpRequest request = get(rig.httpsURL("/api/mixcloud/token"));
    request.method = "POST";
    request.headers = {{"Content-Type", "application/json"}};
    request.body = R"({"code":"abc"})";
    const auto answer = client->send(request);
    EXPECT_EQ(answer.status, 400);
    EXPECT_EQ(answer.body, R"(application/json {"code":"abc"})");

    // Only the headers asked for go out: no form type is made up for a body.
    request.headers.clear();
    // With no headers given, the echoed type is empty and the text starts with a space.
    EXPECT_EQ(client->send(request).body, R"( {"code":"abc"})");
}

TEST_F(CurlHttpClientTest, FollowsRedirectsToTheFinalAddress) {
    rig.on("GET", "/old",
           [&](const httplib::Request&, httplib::Response& response) { response.set_redirect("/new"); });
    rig.on("GET", "/new", [](const httplib::Request&, httplib::Response& response) {
        response.set_content("here", "text/plain");
    });
    // A 303 sends the follow-up as GET: /new has only a GET handler and answers "here".
    rig.on("POST", "/see-other", [&](const httplib::Request&, httplib::Response& response) {
        response.set_redirect(rig.httpsURL("/new"), 303);
    });
    // A 307 keeps the method and body, so /echo returns the original payload.
    rig.on("POST", "/again", [&](const httplib::Request&, httplib::Response& response) {
        response.set_redirect("/echo", 307);
    });
    rig.on("POST", "/echo", [](const httplib::Request& request, httplib::Response& response) {
        response.set_content(request.body, "text/plain");
    });

    const auto moved = client->send(get(rig.httpsURL("/old")));
    EXPECT_EQ(moved.body, "here");
    EXPECT_EQ(moved.finalURL, rig.httpsURL("/new"));

    HttpRequest post = get(rig.httpsURL("/see-other"));
    post.method = "POST";
    post.body = "payload";
    EXPECT_EQ(client->send(post).body, "here");
    post.url = rig.httpsURL("/again");
    EXPECT_EQ(client->send(post).body, "payload");

    // From loopback http a redirect may go up to https.
    rig.on("GET", "/up", [&](const httplib::Request&, httplib::Response& response) {
        response.set_redirect(rig.httpsURL("/new"));
    });
    // The move from loopback http up to https on the same host is followed.
    EXPECT_EQ(client->send(get(rig.httpURL("/up"))).finalURL, rig.httpsURL("/new"));
}

TEST_F(CurlHttpClientTest, KeepsCredentialsWithinTheOrigin) {
    // A second rig is a second origin: the same host on other ports.
    HttpTestRig other;
    const auto landing = [](const httplib::Request&, httplib::Response& response) {
        response.set_content("landed", "text/plain");
    };
    rig.on("GET", "/landing", landing);
    other.on("GET", "/landing", landing);
    rig.on("GET", "/here",
           [&](const httplib::Request&, httplib::Response& response) { response.set_redirect("/landing"); });
    rig.on("GET", "/away", [&](const httplib::Request&, httplib::Response& response) {
        response.set_redirect(other.httpsURL("/landing"));
    });
    // Plain http on loopback going up to https is another origin too.
    rig.on("GET", "/up", [&](const httplib::Request&, httplib::Response& response) {
        response.set_redirect(rig.httpsURL("/landing"));
    });

    HttpRequest request = get(rig.httpsURL("/here"));
    request.headers = {{"Authorization", "Bearer t0k3n"}, {"Cookie", "session=s"}, {"Accept", "text/plain"}};
    EXPECT_EQ(client->send(request).body, "landed");
    request.url = rig.httpsURL("/away");
    EXPECT_EQ(client->send(request).body, "landed");
    request.url = rig.httpURL("/up");
    EXPECT_EQ(client->send(request).body, "landed");

    const auto header = [](const RigRequest& r, const char* name) {
        const auto found = r.headers.find(name);
        return found == r.headers.end() ? std::string("(none)") : found->second;
    };
    const auto here = rig.requests();
    // Five requests reached this rig: /here and its /landing, /away, then /up over http and its
    // /landing over https. Entry 1 is a same-origin hop and keeps the credentials; entry 4 follows
    // the change of scheme and loses them.
    ASSERT_EQ(here.size(), 5u);
    EXPECT_EQ(header(here[1], "Authorization"), "Bearer t0k3n");
    EXPECT_EQ(header(here[1], "Cookie"), "session=s");
    EXPECT_EQ(header(here[4], "Authorization"), "(none)");
    EXPECT_EQ(header(here[4], "Cookie"), "(none)");
    EXPECT_EQ(header(here[4], "Accept"), "text/plain");
    const auto there = other.requests();
    ASSERT_EQ(there.size(), 1u);
    // Credentials are dropped when the origin changes, but ordinary headers such as Accept still
    // go.
    EXPECT_EQ(header(there[0], "Authorization"), "(none)");
    EXPECT_EQ(header(there[0], "Cookie"), "(none)");
    EXPECT_EQ(header(there[0], "Accept"), "text/plain");
}

TEST_F(CurlHttpClientTest, NeverGoesDownToPlainHttp) {
    rig.on("GET", "/down", [&](const httplib::Request&, httplib::Response& response) {
        response.set_redirect(rig.httpURL("/target"));
    });
    rig.on("GET", "/target", [](const httplib::Request&, httplib::Response& response) {
        response.set_content("should not be reached", "text/plain");
    });
    std::string refused;
    // The redirect target is refused before any request, and the error names that URL.
    EXPECT_EQ(failureOf(*client, get(rig.httpsURL("/down")), &refused), Code::secureConnectionRequired);
    EXPECT_EQ(refused, rig.httpURL("/target"));
    // No request over http shows up in the log, so the target handler never ran.
    for (const auto& request : rig.requests())
        EXPECT_EQ(request.scheme, "https") << request.target;
}

TEST_F(CurlHttpClientTest, RefusesAddressesOutsideTheRules) {
    EXPECT_EQ(failureOf(*client, get("http://example.com/feed")), Code::secureConnectionRequired);
    // The name localhost over plain http is refused as well; only the rig's loopback http address
    // is allowed.
    EXPECT_EQ(failureOf(*client, get("http://localhost:1/feed")), Code::secureConnectionRequired);
    // A scheme other than http or https is unsupported, and text that does not parse is a bad URL.
    EXPECT_EQ(failureOf(*client, get("ftp://127.0.0.1/feed")), Code::unsupportedURL);
    EXPECT_EQ(failureOf(*client, get("not an address")), Code::badURL);

    // A redirect from loopback http to plain http elsewhere is refused before any connection.
    rig.on("GET", "/away", [](const httplib::Request&, httplib::Response& response) {
        response.set_redirect("http://example.com/");
    });
    // Refused from the redirect's address alone, before any attempt to connect to it.
    EXPECT_EQ(failureOf(*client, get(rig.httpURL("/away"))), Code::secureConnectionRequired);
}

TEST_F(CurlHttpClientTest, GuardFailsConnectionsBeyondTheRig) {
    std::optional<Code> failure;
    // The rig's guard reports an attempt to reach an address outside the rig as a test failure
    // naming that address; EXPECT_NONFATAL_FAILURE expects that report, and the send still fails
    // with cannotConnectToHost.
    EXPECT_NONFATAL_FAILURE(failure = failureOf(*client, get("https://127.0.0.2:9/")), "127.0.0.2");
    EXPECT_EQ(failure, Code::cannotConnectToHost);
}

TEST_F(CurlHttpClientTest, ChecksCertificates) {
    rig.on("GET", "/feed", [](const httplib::Request&, httplib::Response& response) {
        response.set_content("{}", "application/json");
    });
    // A client built with no arguments uses the system's trust, which does not take the rig's
    // certificate.
    CurlHttpClient systemTrust;
    EXPECT_EQ(failureOf(systemTrust, get(rig.httpsURL("/feed"))), Code::serverCertificateUntrusted);
}

TEST_F(CurlHttpClientTest, CapsTheAnswerWhileItArrives) {
    // 100 KiB of body, sent once with a known length and once in pieces.
    const std::string big(100 * 1024, 'x');
    rig.on("GET", "/sized", [&](const httplib::Request&, httplib::Response& response) {
        response.set_content(big, "text/plain");
    });
    // Without a length up front the cap can only hold while the body arrives.
    rig.on("GET", "/chunked", [&](const httplib::Request&, httplib::Response& response) {
        // Pieces of at most 4096 bytes; the offset counts the bytes written so far, and done()
        // ends the body.
        response.set_chunked_content_provider("text/plain", [&](size_t offset, httplib::DataSink& sink) {
            if (offset < big.size())
                sink.write(big.data() + offset, std::min<size_t>(4096, big.size() - offset));
            else
                sink.done();
            return true;
        });
    });
    // A cap one byte under the size fails and a cap equal to it passes, so the cap allows exactly
    // maxResponseBytes.
    for (const char* path : {"/sized", "/chunked"}) {
        HttpRequest request = get(rig.httpsURL(path));
        request.maxResponseBytes = big.size() - 1;
        EXPECT_EQ(failureOf(*client, request), Code::dataLengthExceedsMaximum) << path;
        request.maxResponseBytes = big.size();
        EXPECT_EQ(client->send(request).body.size(), big.size()) << path;
    }
}

TEST_F(CurlHttpClientTest, TotalTimeOutEndsAnUnansweredRequest) {
    // The handler holds the request open until the rig shuts down, so no answer ever comes.
    rig.on("GET", "/silent", [&](const httplib::Request&, httplib::Response&) { rig.waitUntilClosing(); });
    HttpRequest request = get(rig.httpsURL("/silent"));
    request.timeout = 0.2;
    request.timeoutKind = HttpRequest::Timeout::total;
    EXPECT_EQ(failureOf(*client, request), Code::timedOut);
    request.timeoutKind = HttpRequest::Timeout::idle;
    // With nothing arriving, the idle time-out ends the request too.
    EXPECT_EQ(failureOf(*client, request), Code::timedOut);
}

TEST_F(CurlHttpClientTest, IdleTimeOutLetsASlowSteadyAnswerFinish) {
    // Twenty pieces, 20 ms apart: longer in all than the total time-out, never idle for long.
    rig.on("GET", "/trickle", [](const httplib::Request&, httplib::Response& response) {
        // Each call sleeps 20 ms and writes one byte until the offset reaches 20, so the body
        // takes at least 400 ms, four times the 0.1 s total time-out, with gaps of only 20 ms.
        response.set_chunked_content_provider("text/plain", [](size_t offset, httplib::DataSink& sink) {
            if (offset >= 20) {
                sink.done();
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            sink.write("x", 1);
            return true;
        });
    });
    rig.on("GET", "/stall", [&](const httplib::Request&, httplib::Response& response) {
        response.set_chunked_content_provider("text/plain", [&](size_t offset, httplib::DataSink& sink) {
            if (offset > 0)
                rig.waitUntilClosing();
            sink.write("first piece", 11);
            // The first call sends a piece and keeps going; the next one blocks until the rig
            // closes, so the stream goes quiet after the first piece.
            return offset == 0;
        });
    });
    HttpRequest request = get(rig.httpsURL("/trickle"));
    request.timeout = 0.1;
    request.timeoutKind = HttpRequest::Timeout::total;
    EXPECT_EQ(failureOf(*client, request), Code::timedOut);
    // Five seconds of idle time is far above the 20 ms gaps, so the trickle completes.
    request.timeout = 5;
    request.timeoutKind = HttpRequest::Timeout::idle;
    EXPECT_EQ(client->send(request).body, std::string(20, 'x'));

    request.url = rig.httpsURL("/stall");
    request.timeout = 0.3;
    // The first piece arrives, then nothing for more than 0.3 s, so the idle time-out ends the
    // request.
    EXPECT_EQ(failureOf(*client, request), Code::timedOut);
}

TEST_F(CurlHttpClientTest, StreamsAFileBodyWithProgress) {
    rig.on("POST", "/upload/", [](const httplib::Request& request, httplib::Response& response) {
        response.set_content(std::to_string(request.body.size()) + " " +
                                 request.get_header_value("Content-Length"),
                             "text/plain");
    });
    const auto file = freshFolder("upload") / "body.multipart";
    // A little over 3 MiB filled with a changing byte pattern, zero bytes included, so a shifted,
    // cut or text-mangled body would not compare equal.
    std::string contents(3 * 1024 * 1024 + 17, '\0');
    for (std::size_t i = 0; i < contents.size(); ++i)
        contents[i] = static_cast<char>(i * 31 % 251);
    std::ofstream(file, std::ios::binary)
        .write(contents.data(), static_cast<std::streamsize>(contents.size()));

    HttpRequest request = get(rig.httpsURL("/upload/?access_token=t"));
    request.method = "POST";
    request.headers = {{"Content-Type", "application/octet-stream"}};
    request.bodyFile = file;
    std::vector<std::pair<std::int64_t, std::int64_t>> reports;
    // No stop token; the callback records every progress report as sent and total bytes.
    const auto answer = client->send(
        request, {}, [&](std::int64_t sent, std::int64_t total) { reports.emplace_back(sent, total); });
    const std::string size = std::to_string(contents.size());
    EXPECT_EQ(answer.body, size + " " + size) << answer.status;
    ASSERT_FALSE(rig.requests().empty());
    EXPECT_EQ(rig.requests().back().body, contents);
    ASSERT_FALSE(reports.empty());
    // Every report gives the file's size as the total, the sent count rises strictly, and the last
    // report has the whole file sent.
    for (std::size_t i = 0; i < reports.size(); ++i) {
        EXPECT_EQ(reports[i].second, std::int64_t(contents.size()));
        if (i > 0) {
            EXPECT_GT(reports[i].first, reports[i - 1].first);
        }
    }
    EXPECT_EQ(reports.back().first, std::int64_t(contents.size()));

    request.bodyFile = file.parent_path() / "gone.multipart";
    // A body file that cannot be opened throws std::system_error, not HttpError.
    EXPECT_THROW(client->send(request), std::system_error);
}

TEST_F(CurlHttpClientTest, StopEndsARequestInFlight) {
    std::promise<void> arrived;
    // The promise is fulfilled once the request has reached the server, so the stop below comes
    // while the request is in flight and not before it is sent.
    rig.on("GET", "/slow", [&](const httplib::Request&, httplib::Response&) {
        arrived.set_value();
        rig.waitUntilClosing();
    });
    std::stop_source stop;
    std::thread stopper([&] {
        arrived.get_future().wait();
        stop.request_stop();
    });
    HttpRequest request = get(rig.httpsURL("/slow"));
    // Ten minutes is far beyond the test, so only the stop can end the request.
    request.timeout = 600;
    std::optional<Code> failure;
    try {
        client->send(request, stop.get_token());
    } catch (const HttpError& error) {
        failure = error.code();
    }
    stopper.join();
    EXPECT_EQ(failure, Code::cancelled);

    // A stop already requested sends nothing.
    const auto sent = rig.requests().size();
    EXPECT_THROW(client->send(request, stop.get_token()), HttpError);
    EXPECT_EQ(rig.requests().size(), sent);
}

} // namespace
