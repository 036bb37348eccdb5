#include "platform/net/LoopbackServer.h"

#include "fixtures/Eventually.h"
#include "fixtures/LoopbackPeer.h"
#include "fixtures/TestEnvironment.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

using namespace tolvane;
using namespace tolvane::test;

namespace {

using Reply = std::optional<LoopbackServer::Reply>;

/**
    A line protocol: a line is answered with "got <line>", input that ends without one with
    "ended <its size>", except input that is just "quiet", which gets no answer at all.
*/
Reply lineReply(std::string_view received, bool ended) {
    const auto end = received.find('\n');
    if (end != std::string_view::npos)
        return LoopbackServer::Reply{"got " + std::string(received.substr(0, end)), nullptr};
    if (!ended || received == "quiet")
        return std::nullopt;
    return LoopbackServer::Reply{"ended " + std::to_string(received.size()), nullptr};
}

/** What the handler saw, kept across the server's thread and the test's. */
class Calls {
public:
    struct Call {
        std::string received;
        bool ended;
        bool operator==(const Call&) const = default;
    };

    void add(std::string_view received, bool ended) {
        std::lock_guard lock(mutex_);
        calls_.push_back({std::string(received), ended});
        changed_.notify_all();
    }
    /** Waits until the handler has seen `received`. */
    void waitFor(std::string_view received) {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return !calls_.empty() && calls_.back().received == received; });
    }
    std::vector<Call> all() {
        std::lock_guard lock(mutex_);
        return calls_;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<Call> calls_;
};

class LoopbackServerTest : public testing::Test {
protected:
    void serve(LoopbackServer::Limits limits, LoopbackServer::Handler handler = lineReply,
               std::uint16_t port = 0) {
        server = std::make_unique<LoopbackServer>("test", port, limits, std::move(handler));
    }
    /** Serves the line protocol and keeps every call of the handler. */
    void serveRecorded() {
        serve({}, [this](std::string_view received, bool ended) {
            calls.add(received, ended);
            return lineReply(received, ended);
        });
    }
    std::uint16_t port() const { return server->port(); }

    Calls calls;
    std::unique_ptr<LoopbackServer> server;
};

TEST_F(LoopbackServerTest, ListensOnTheLoopbackAddressOnlyAtThePortItIsGiven) {
    serve({});
    const std::uint16_t taken = port();
    ASSERT_NE(taken, 0);
    try {
        LoopbackServer("test", taken, {}, lineReply);
        ADD_FAILURE() << "a second listener on one port";
    } catch (const std::system_error& e) {
        EXPECT_EQ(e.code(), std::errc::address_in_use);
        EXPECT_EQ(std::string(e.what()).rfind("cannot bind the test listener to 127.0.0.1", 0), 0u)
            << e.what();
    }

    server.reset();
    serve({}, lineReply, taken);
    EXPECT_EQ(port(), taken);
    EXPECT_EQ(LoopbackPeer(port()).exchange("ping\n"), "got ping");
    // The whole of 127/8 reaches this host; a listener on any address would answer here too.
    EXPECT_FALSE(LoopbackPeer(port(), "127.0.0.2").connected());
}

/**
    Connects to `socket` as another user in a child process and sends a line; the exit status is 0
    when the connection ended without an answer, 1 when an answer came, 2 when it could not connect.
*/
int exchangeAsNobody(const std::filesystem::path& socket) {
    sockaddr_un to{};
    to.sun_family = AF_UNIX;
    socket.string().copy(to.sun_path, sizeof to.sun_path - 1);
    const pid_t child = ::fork();
    if (child == 0) {
        constexpr uid_t nobody = 65534;
        if (::setgid(nobody) != 0 || ::setuid(nobody) != 0)
            ::_exit(3);
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        if (::connect(fd, reinterpret_cast<const sockaddr*>(&to), sizeof to) != 0)
            ::_exit(2);
        ::send(fd, "ping\n", 5, MSG_NOSIGNAL);
        ::shutdown(fd, SHUT_WR);
        char answer[16];
        ::_exit(::recv(fd, answer, sizeof answer, 0) > 0 ? 1 : 0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST_F(LoopbackServerTest, OnASocketFileServesOnlyPeersOfTheSameUser) {
    const auto folder = freshFolder("shared");
    std::filesystem::permissions(folder, std::filesystem::perms::all);
    const auto socket = folder / "test.socket";
    server = std::make_unique<LoopbackServer>("test", socket, LoopbackServer::Limits{},
                                              [this](std::string_view received, bool ended) {
                                                  calls.add(received, ended);
                                                  return lineReply(received, ended);
                                              });
    EXPECT_EQ(port(), 0);
    struct stat status {};
    ASSERT_EQ(::stat(socket.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600u);
    EXPECT_EQ(LoopbackPeer(socket).exchange("ping\n"), "got ping");
    try {
        LoopbackServer("test", socket, {}, lineReply);
        ADD_FAILURE() << "a second listener on one socket file";
    } catch (const std::system_error& e) {
        EXPECT_EQ(e.code(), std::errc::address_in_use);
    }

    if (::geteuid() != 0)
        GTEST_SKIP() << "another user's peer needs root to become that user";
    // Even a socket anybody may reach and open serves nobody else.
    const auto tmp = std::filesystem::temp_directory_path();
    for (const auto& above : {tmp, tmp.parent_path()})
        std::filesystem::permissions(above, std::filesystem::perms::others_exec,
                                     std::filesystem::perm_options::add);
    std::filesystem::permissions(socket, std::filesystem::perms::all);
    EXPECT_EQ(exchangeAsNobody(socket), 0);
    EXPECT_EQ(calls.all().size(), 1u) << "another user's request reached the handler";
}

TEST_F(LoopbackServerTest, ReadsOnUntilTheHandlerHasTheWholeRequest) {
    std::unique_ptr<LoopbackPeer> peer;
    std::atomic<int> handedOver = 0;
    std::promise<std::size_t> unreadWhenHandedOver;
    const std::string big(4 << 20, 'r');
    serve({}, [&](std::string_view received, bool ended) -> Reply {
        calls.add(received, ended);
        if (received.find('\n') == std::string_view::npos)
            return std::nullopt;
        // More than a socket takes at once, so the reply goes out over several writes.
        return LoopbackServer::Reply{big, [&] {
                                         if (handedOver++ == 0)
                                             unreadWhenHandedOver.set_value(peer->unread());
                                     }};
    });
    peer = std::make_unique<LoopbackPeer>(port());
    peer->send("hel");
    calls.waitFor("hel");
    peer->send("lo\n");
    // The peer reads nothing until the owner has been told, so what had arrived by then still waits.
    auto unread = unreadWhenHandedOver.get_future();
    ASSERT_EQ(unread.wait_for(std::chrono::seconds(30)), std::future_status::ready);
    EXPECT_GT(unread.get(), 0u) << "the owner was told before the reply was with the socket";
    EXPECT_EQ(peer->reply(), big);
    EXPECT_EQ(calls.all(), (std::vector<Calls::Call>{{"hel", false}, {"hello\n", false}}));
    EXPECT_EQ(handedOver, 1);
}

TEST_F(LoopbackServerTest, InputEndsAtTheReadLimitOrWhenThePeerStopsSending) {
    struct Case {
        std::string sent;
        bool finishSending;
        std::string reply;
    };
    const Case cases[] = {
        {"", true, "ended 0"},
        {"half a line", true, "ended 11"},
        {"quiet", true, ""},
        {std::string(100, 'x'), false, "ended 100"},
        {std::string(150, 'x'), false, "ended 100"},
        {"first\nsecond\n", true, "got first"},
    };
    serve({10, 16, 100});
    for (const auto& c : cases) {
        LoopbackPeer peer(port());
        peer.send(c.sent);
        if (c.finishSending)
            peer.finishSending();
        EXPECT_EQ(peer.reply(), c.reply) << c.sent;
    }
}

TEST_F(LoopbackServerTest, ReplyEndsInOrderWhenThePeerSentMoreThanWasRead) {
    serve({});
    // Closing with this unread would reset the connection under the peer's reply.
    LoopbackPeer peer(port());
    EXPECT_EQ(peer.exchange("ping\n" + std::string(30000, 'x')), "got ping");
}

TEST_F(LoopbackServerTest, HostilePeersLeaveTheServerServing) {
    serve({});
    LoopbackPeer(port()).resetOnClose();
    {
        LoopbackPeer resetMidRequest(port());
        resetMidRequest.send("half");
        resetMidRequest.resetOnClose();
    }
    // A peer that never stops sending is cut off rather than read for ever, before and after its reply.
    EXPECT_TRUE(LoopbackPeer(port()).floodUntilCutOff(std::string(8 * 1024 * 1024, 'x')));
    EXPECT_TRUE(LoopbackPeer(port()).floodUntilCutOff("ping\n" + std::string(8 * 1024 * 1024, 'x')));

    EXPECT_EQ(LoopbackPeer(port()).exchange("still there\n"), "got still there");
}

TEST_F(LoopbackServerTest, StuckPeersHoldTheirPlaceOnlyUntilTheirDeadline) {
    struct Case {
        const char* name;
        std::function<void(LoopbackPeer&)> behave;
        std::string reply;
    };
    const Case cases[] = {
        {"silent", [](LoopbackPeer&) {}, ""},
        {"half a request", [](LoopbackPeer& peer) { peer.send("half"); }, ""},
        {"never hangs up after its reply",
         [](LoopbackPeer& peer) { EXPECT_EQ(peer.exchange("a\n"), "got a"); }, "got a"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        serve({0.2, 2});
        // Two stuck peers fill the server; a third waits until one of them is dropped.
        LoopbackPeer stuck1(port()), stuck2(port());
        c.behave(stuck1);
        c.behave(stuck2);
        LoopbackPeer waiting(port());
        ASSERT_TRUE(stuck1.connected() && stuck2.connected() && waiting.connected());
        EXPECT_EQ(waiting.exchange("next\n"), "got next");
        EXPECT_TRUE(stuck1.endedByServer() || stuck2.endedByServer()) << "served before a place was free";
        if (c.reply.empty()) {
            EXPECT_EQ(stuck1.reply(), "");
            EXPECT_EQ(stuck2.reply(), "");
        }
    }
}

TEST_F(LoopbackServerTest, AKeptConnectionGoesToItsOwnerOnceTheReplyIsSentWhole) {
    const auto socket = freshFolder("kept") / "test.socket";
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::string> lines;
    std::vector<UniqueFd> kept;
    bool holding = false, released = false;
    const auto handler = [&](std::string_view received, bool) -> Reply {
        const auto end = received.find('\n');
        if (end == std::string_view::npos)
            return std::nullopt;
        std::unique_lock lock(mutex);
        // "hold" keeps the server's thread until the test lets it go.
        if (received == "hold\n") {
            holding = true;
            changed.notify_all();
            changed.wait(lock, [&] { return released; });
        }
        return LoopbackServer::Reply{
            "ready", {}, [&, line = std::string(received.substr(0, end))](UniqueFd fd) {
                std::lock_guard lock(mutex);
                lines.push_back(line);
                kept.push_back(std::move(fd));
                changed.notify_all();
            }};
    };
    server = std::make_unique<LoopbackServer>("test", socket, LoopbackServer::Limits{}, handler);

    // The owner answers later on the socket it was given, and ends the connection itself.
    LoopbackPeer waiting(socket);
    waiting.send("line\n");
    {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return kept.size() == 1; });
        ASSERT_EQ(::send(kept[0].get(), "later", 5, MSG_NOSIGNAL), 5);
        kept[0].reset();
    }
    EXPECT_EQ(waiting.reply(), "readylater");

    // A peer that went away before its reply was sent leaves nothing to keep.
    {
        LoopbackPeer gone(socket);
        gone.send("hold\n");
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return holding; });
    }
    {
        std::lock_guard lock(mutex);
        released = true;
        changed.notify_all();
    }
    LoopbackPeer last(socket);
    last.send("last\n");
    std::unique_lock lock(mutex);
    changed.wait(lock, [&] { return lines.back() == "last"; });
    lock.unlock();
    server.reset();
    EXPECT_EQ(lines, (std::vector<std::string>{"line", "last"}));
}

TEST_F(LoopbackServerTest, StopListeningRefusesNewPeersButFinishesAcceptedOnes) {
    serveRecorded();
    LoopbackPeer accepted(port());
    accepted.send("hal");
    calls.waitFor("hal");
    server->stopListening();

    bool refused = false;
    for (int attempt = 0; attempt < 500 && !refused; ++attempt) {
        refused = !LoopbackPeer(port()).connected();
        if (!refused)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(refused) << "the server still accepts connections after stopListening()";
    EXPECT_EQ(accepted.exchange("f\n"), "got half");
}

TEST_F(LoopbackServerTest, DestructionWaitsForTheHandlerThatRuns) {
    std::mutex mutex;
    std::condition_variable changed;
    bool entered = false, released = false, returned = false;
    serve({}, [&](std::string_view received, bool ended) {
        std::unique_lock lock(mutex);
        entered = true;
        changed.notify_all();
        changed.wait(lock, [&] { return released; });
        returned = true;
        return lineReply(received, ended);
    });
    LoopbackPeer peer(port());
    peer.send("ping\n");
    {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return entered; });
    }
    bool returnedBeforeDestruction = false;
    std::thread destroyer([&] {
        server.reset();
        std::lock_guard lock(mutex);
        returnedBeforeDestruction = returned;
    });
    // Time for a destructor that does not wait to come back while the handler is still held.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    {
        std::lock_guard lock(mutex);
        released = true;
        changed.notify_all();
    }
    destroyer.join();
    EXPECT_TRUE(returnedBeforeDestruction);
}

} // namespace
