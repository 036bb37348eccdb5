#include "online/LoopbackCallback.h"

#include "online/LibraryError.h"
#include "support/ManualExecutor.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <thread>

using namespace tolvane;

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

/** A browser stand-in on a plain blocking socket. */
class RawClient {
public:
    explicit RawClient(std::uint16_t port) : fd_(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(port);
        // Only a guard against a hung test: every wait below ends on an event of the listener.
        const timeval guard{30, 0};
        ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &guard, sizeof guard);
        ::setsockopt(fd_, SOL_SOCKET, SO_SNDTIMEO, &guard, sizeof guard);
        connected_ = ::connect(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    }
    ~RawClient() { ::close(fd_); }
    RawClient(const RawClient&) = delete;
    RawClient& operator=(const RawClient&) = delete;

    bool connected() const { return connected_; }
    void send(const std::string& bytes) {
        ASSERT_EQ(::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL), ssize_t(bytes.size()));
    }
    /** Everything the listener sends until it closes its side. */
    std::string reply() {
        std::string all;
        char buffer[4096];
        for (;;) {
            const ssize_t got = ::recv(fd_, buffer, sizeof buffer, 0);
            if (got <= 0) {
                EXPECT_EQ(got, 0) << "the listener did not close the connection";
                return all;
            }
            all.append(buffer, std::size_t(got));
        }
    }
    std::string exchange(const std::string& request) {
        send(request);
        return reply();
    }
    /** Ends the sending side only, as a peer that is done talking but still listens. */
    void finishSending() { ::shutdown(fd_, SHUT_WR); }
    /** Makes closing reset the connection instead of ending it in order. */
    void resetOnClose() {
        const linger now{1, 0};
        ::setsockopt(fd_, SOL_SOCKET, SO_LINGER, &now, sizeof now);
    }
    /** Sends `bytes` for as long as the listener takes them; true when it then ended the connection. */
    bool floodUntilCutOff(const std::string& bytes) {
        ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        char buffer[4096];
        ssize_t got;
        while ((got = ::recv(fd_, buffer, sizeof buffer, 0)) > 0) {
        }
        return got == 0 || errno == ECONNRESET;
    }

private:
    int fd_;
    bool connected_ = false;
};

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
    EXPECT_EQ(RawClient(port).exchange(redirect("/favicon.ico")), notFoundReply);
    EXPECT_EQ(RawClient(port).exchange(redirect("/mixcloud?state=S2&code=evil")), notFoundReply);
    executor.drain();
    EXPECT_TRUE(completions.empty());

    EXPECT_EQ(RawClient(port).exchange(redirect("/mixcloud?state=S1&code=abc")), connectedReply);
    executor.drain();
    EXPECT_EQ(completions, std::vector<std::string>{"code:abc"});

    // Later redirects are answered and change nothing, the time-out included.
    EXPECT_EQ(RawClient(port).exchange(redirect("/mixcloud?state=S1&code=other")), connectedReply);
    EXPECT_EQ(RawClient(port).exchange(redirect("/mixcloud?state=S1")), refusedReply);
    executor.advance(301);
    EXPECT_EQ(completions, std::vector<std::string>{"code:abc"});
}

TEST_F(LoopbackCallbackTest, CodeThatArrivedBeforeTheWaitCounts) {
    EXPECT_EQ(RawClient(port).exchange(redirect("/mixcloud?state=S1&code=early")), connectedReply);
    EXPECT_EQ(RawClient(port).exchange(redirect("/mixcloud?state=S1&code=later")), connectedReply);
    executor.drain();
    wait();
    executor.drain();
    EXPECT_EQ(completions, std::vector<std::string>{"code:early"});
}

TEST_F(LoopbackCallbackTest, RefusalEndsTheWait) {
    wait();
    EXPECT_EQ(RawClient(port).exchange(redirect("/mixcloud?state=S1&error=access_denied")), refusedReply);
    executor.drain();
    EXPECT_EQ(completions, std::vector<std::string>{"LibraryError: Mixcloud did not allow the connection"});
}

TEST_F(LoopbackCallbackTest, TimesOutWhenNoRedirectComes) {
    wait(300);
    executor.advance(299.9);
    EXPECT_TRUE(completions.empty());
    executor.advance(0.2);
    EXPECT_EQ(completions, std::vector<std::string>{"LibraryError: Mixcloud sign-in timed out"});

    EXPECT_EQ(RawClient(port).exchange(redirect("/mixcloud?state=S1&code=late")), connectedReply);
    executor.drain();
    EXPECT_EQ(completions.size(), 1u);
}

TEST_F(LoopbackCallbackTest, FirstReadIsTheWholeRequest) {
    wait();
    RawClient partial(port);
    partial.send("GET /mixc");
    EXPECT_EQ(partial.reply(), notFoundReply);
    // The rest of the request arrives too late to count.
    partial.send("loud?state=S1&code=abc HTTP/1.1\r\n\r\n");
    executor.drain();
    EXPECT_TRUE(completions.empty());
}

TEST_F(LoopbackCallbackTest, SilentConnectionsNeitherBlockNorLinger) {
    callback = std::make_unique<LoopbackCallback>(executor, "S1", LoopbackCallback::Limits{0.2, 2});
    port = callback->start();
    wait();
    // Two silent connections fill the listener; a third waits until the first two are dropped.
    RawClient silent1(port), silent2(port);
    RawClient browser(port);
    ASSERT_TRUE(silent1.connected() && silent2.connected() && browser.connected());
    EXPECT_EQ(browser.exchange(redirect("/mixcloud?state=S1&code=abc")), connectedReply);
    EXPECT_EQ(silent1.reply(), "");
    EXPECT_EQ(silent2.reply(), "");
    executor.drain();
    EXPECT_EQ(completions, std::vector<std::string>{"code:abc"});
}

TEST_F(LoopbackCallbackTest, HostilePeersLeaveTheListenerServing) {
    wait();
    RawClient(port).resetOnClose();
    RawClient hungUp(port);
    hungUp.finishSending();
    EXPECT_EQ(hungUp.reply(), notFoundReply);
    // Two requests in one packet: the first is the request, the second is never read as one.
    EXPECT_EQ(RawClient(port).exchange(redirect("/mixcloud?state=S1&code=first") +
                                       redirect("/mixcloud?state=S1&code=second")),
              connectedReply);
    // A peer that never stops sending is cut off rather than read for ever.
    EXPECT_TRUE(RawClient(port).floodUntilCutOff("GET /favicon.ico HTTP/1.1\r\nX-Pad: " +
                                                 std::string(8 * 1024 * 1024, 'x')));

    EXPECT_EQ(RawClient(port).exchange(redirect("/mixcloud?state=S1&code=later")), connectedReply);
    executor.drain();
    EXPECT_EQ(completions, std::vector<std::string>{"code:first"});
}

TEST_F(LoopbackCallbackTest, StopClosesTheListenerButAnswersAcceptedConnections) {
    wait();
    RawClient accepted(port);
    ASSERT_TRUE(accepted.connected());
    // A connection is accepted once the listener has read from it; a 404 shows that.
    EXPECT_EQ(RawClient(port).exchange(redirect("/other")), notFoundReply);
    callback->stop();

    bool refused = false;
    for (int attempt = 0; attempt < 500 && !refused; ++attempt) {
        refused = !RawClient(port).connected();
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
    EXPECT_EQ(RawClient(port).exchange(redirect("/mixcloud?state=S1&code=abc")), connectedReply);
    callback.reset();
    executor.advance(400);
    EXPECT_TRUE(completions.empty());
}

} // namespace
