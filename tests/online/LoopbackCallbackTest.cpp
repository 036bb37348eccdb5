#include "online/LoopbackCallback.h"

#include "fixtures/LoopbackPeer.h"
#include "online/LibraryError.h"
#include "support/ManualExecutor.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using namespace tolvane;
using namespace tolvane::test;

namespace {

const std::string connectedPage =
    "<!doctype html><meta charset=utf-8><title>Tolvane</title><body style=\"font:16px "
    "-apple-system;margin:4em;background:#070807;color:#DBE6DB\">Tolvane is connected to Mixcloud. You can "
    "close "
    "this tab.";
const std::string connectedReply = "HTTP/1.1 200 OK\r\nContent-Type: text/html; "
                                   "charset=utf-8\r\nContent-Length: 196\r\nConnection: close\r\n\r\n" +
                                   connectedPage;
const std::string refusedReply =
    "HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: 198\r\nConnection: "
    "close\r\n\r\n"
    "<!doctype html><meta charset=utf-8><title>Tolvane</title><body style=\"font:16px "
    "-apple-system;margin:4em;background:#070807;color:#DBE6DB\">Mixcloud did not connect. Go back to "
    "Tolvane and "
    "try again.";
const std::string notFoundReply = "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";

std::string redirect(const std::string& target, const std::string& method = "GET") {
    return method + " " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nAccept: text/html\r\n\r\n";
}

std::string messageOf(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const LibraryError& e) {
        return "LibraryError: " + e.description();
    } catch (const std::exception& e) {
        return std::string("other: ") + e.what();
    }
}

/** What the listener makes of one request: "code:<code>", "refused: <message>" or "404". */
std::string decisionOf(const std::string& request, const std::optional<std::string>& state = "S1") {
    const auto reply = LoopbackCallback::handleRedirectRequest(request, state);
    if (!reply.outcome) {
        EXPECT_EQ(reply.bytes, notFoundReply);
        return "404";
    }
    if (reply.outcome->code) {
        EXPECT_EQ(reply.bytes, connectedReply);
        return "code:" + *reply.outcome->code;
    }
    EXPECT_EQ(reply.bytes, refusedReply);
    return "refused: " + messageOf(reply.outcome->error);
}

struct RequestCase {
    std::string request;
    std::optional<std::string> state;
    std::string decision;
};

TEST(LoopbackCallbackRequest, AnswersEachRequestAsTheRedirectRules) {
    const std::string refused = "refused: LibraryError: Mixcloud did not allow the connection";
    const std::optional<std::string> none;
    const RequestCase cases[] = {
        {redirect("/mixcloud?state=S1&code=abc"), "S1", "code:abc"},
        {redirect("/mixcloud?code=abc"), none, "code:abc"},
        {"GET  /mixcloud?state=S1&code=abc HTTP/1.1\r\n\r\n", "S1", "code:abc"},
        {redirect("/mixcloud?state=S1&code=abc", "POST"), "S1", "code:abc"},
        {redirect("/mixcloud?code=c&state=S1"), "S1", "code:c"},
        {redirect("/mixcloud?state=S1&error=access_denied"), "S1", refused},
        {redirect("/mixcloud"), none, refused},
        {redirect("/mixcloud?state=S1&code="), "S1", "code:"},
        {redirect("/mixcloud?state=S1&code"), "S1", refused},
        {redirect("/mixcloud?state=S1&code=a&code=b"), "S1", "code:a"},
        {redirect("/mixcloud?code&code=b"), none, refused},
        {redirect("/mixcloud/?state=S1&code=abc"), "S1", "404"},
        {redirect("/Mixcloud?state=S1&code=abc"), "S1", "404"},
        {redirect("/favicon.ico"), "S1", "404"},
        {redirect("/mixcloud?state=S2&code=abc"), "S1", "404"},
        {redirect("/mixcloud?code=abc"), "S1", "404"},
        {redirect("/mixcloud?state&code=abc"), "S1", "404"},
        {redirect("/mixcloud?state=S2&state=S1&code=abc"), "S1", "404"},
        {redirect("/mixcloud?state=S%31&code=abc"), "S1", "code:abc"},
        // Percent escapes are decoded in the path and the values; "+" is no blank.
        {redirect("/mix%63loud?%63ode=a%20b+c"), none, "code:a b+c"},
        // A whole URL as the target, and lines before the request line.
        {redirect("http://127.0.0.1:5000/mixcloud?code=x#top"), none, "code:x"},
        {"\r\n\r\n" + redirect("/mixcloud?code=x"), none, "code:x"},
        // Only CR LF ends a line; a bare line feed leaves a target that is no URL.
        {"GET /mixcloud?code=x\nHost: y HTTP/1.1\r\n\r\n", none, "404"},
        {redirect("/mixcloud?code=a|b"), none, "404"},
        {redirect("/mixcloud?code=%zz"), none, "404"},
        {redirect("/mixcloud?code=caf\xc3\xa9"), none, "404"},
        {redirect("//host:port/mixcloud?code=x"), none, "404"},
        {"GET /mixc", none, "404"},
        {"GET", none, "404"},
        {"", none, "404"},
        {"GET /mixcloud?code=x HTTP/1.1\r\n\xff\r\n", none, "404"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(decisionOf(c.request, c.state), c.decision) << c.request;
}

class LoopbackCallbackTest : public testing::Test {
protected:
    /** Starts waiting; every completion is kept. */
    void wait(double timeout = 300) {
        callback->code(timeout, [this](const LoopbackCallback::Outcome& outcome) {
            completions.push_back(outcome.code ? "code:" + *outcome.code : messageOf(outcome.error));
        });
    }

    ManualExecutor executor;
    std::unique_ptr<LoopbackCallback> callback = std::make_unique<LoopbackCallback>(executor, "S1");
    std::uint16_t port = callback->start();
    std::vector<std::string> completions;
};

TEST_F(LoopbackCallbackTest, ListensOnLoopbackAndHandsOverTheFirstCode) {
    EXPECT_GE(port, 1024);
    wait();
    EXPECT_EQ(LoopbackPeer(port).exchange(redirect("/favicon.ico")), notFoundReply);
    EXPECT_EQ(LoopbackPeer(port).exchange(redirect("/mixcloud?state=S2&code=evil")), notFoundReply);
    executor.drain();
    EXPECT_TRUE(completions.empty());

    EXPECT_EQ(LoopbackPeer(port).exchange(redirect("/mixcloud?state=S1&code=abc")), connectedReply);
    executor.drain();
    EXPECT_EQ(completions, std::vector<std::string>{"code:abc"});

    // Later redirects are answered and change nothing, the time-out included.
    EXPECT_EQ(LoopbackPeer(port).exchange(redirect("/mixcloud?state=S1&code=other")), connectedReply);
    EXPECT_EQ(LoopbackPeer(port).exchange(redirect("/mixcloud?state=S1")), refusedReply);
    executor.advance(301);
    EXPECT_EQ(completions, std::vector<std::string>{"code:abc"});
}

TEST_F(LoopbackCallbackTest, CodeThatArrivedBeforeTheWaitCounts) {
    EXPECT_EQ(LoopbackPeer(port).exchange(redirect("/mixcloud?state=S1&code=early")), connectedReply);
    EXPECT_EQ(LoopbackPeer(port).exchange(redirect("/mixcloud?state=S1&code=later")), connectedReply);
    executor.drain();
    wait();
    executor.drain();
    EXPECT_EQ(completions, std::vector<std::string>{"code:early"});
}

TEST_F(LoopbackCallbackTest, RefusalEndsTheWait) {
    wait();
    EXPECT_EQ(LoopbackPeer(port).exchange(redirect("/mixcloud?state=S1&error=access_denied")), refusedReply);
    executor.drain();
    EXPECT_EQ(completions, std::vector<std::string>{"LibraryError: Mixcloud did not allow the connection"});
}

TEST_F(LoopbackCallbackTest, TimesOutWhenNoRedirectComes) {
    wait(300);
    executor.advance(299.9);
    EXPECT_TRUE(completions.empty());
    executor.advance(0.2);
    EXPECT_EQ(completions, std::vector<std::string>{"LibraryError: Mixcloud sign-in timed out"});

    EXPECT_EQ(LoopbackPeer(port).exchange(redirect("/mixcloud?state=S1&code=late")), connectedReply);
    executor.drain();
    EXPECT_EQ(completions.size(), 1u);
}

TEST_F(LoopbackCallbackTest, FirstReadIsTheWholeRequest) {
    wait();
    LoopbackPeer partial(port);
    partial.send("GET /mixc");
    EXPECT_EQ(partial.reply(), notFoundReply);
    // The rest of the request arrives too late to count.
    partial.send("loud?state=S1&code=abc HTTP/1.1\r\n\r\n");
    executor.drain();
    EXPECT_TRUE(completions.empty());

    // Two requests in one packet: the first is the request, the second is never read as one.
    EXPECT_EQ(LoopbackPeer(port).exchange(redirect("/mixcloud?state=S1&code=first") +
                                          redirect("/mixcloud?state=S1&code=second")),
              connectedReply);
    executor.drain();
    EXPECT_EQ(completions, std::vector<std::string>{"code:first"});
}

TEST_F(LoopbackCallbackTest, StopClosesTheListenerButAnswersAcceptedConnections) {
    wait();
    LoopbackPeer accepted(port);
    ASSERT_TRUE(accepted.connected());
    // A connection is accepted once the listener has read from it; a 404 shows that.
    EXPECT_EQ(LoopbackPeer(port).exchange(redirect("/other")), notFoundReply);
    callback->stop();

    bool refused = false;
    for (int attempt = 0; attempt < 500 && !refused; ++attempt) {
        refused = !LoopbackPeer(port).connected();
        if (!refused)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(refused) << "the listener still accepts connections after stop()";

    EXPECT_EQ(accepted.exchange(redirect("/mixcloud?state=S1&code=abc")), connectedReply);
    executor.drain();
    EXPECT_EQ(completions, std::vector<std::string>{"code:abc"});
}

TEST_F(LoopbackCallbackTest, NoCompletionAfterTheObjectIsGone) {
    wait();
    EXPECT_EQ(LoopbackPeer(port).exchange(redirect("/mixcloud?state=S1&code=abc")), connectedReply);
    callback.reset();
    executor.advance(400);
    EXPECT_TRUE(completions.empty());
}

} // namespace
