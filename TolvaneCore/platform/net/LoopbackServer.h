#pragma once

#include "support/UniqueFd.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace tolvane {

/**
    A small stream server for a local peer, such as a browser coming back from a sign-in on
    127.0.0.1, or a second start of the application on a socket in the file system that only the
    same user may use: every connection gets one bounded read and one reply, both decided by the
    owner's handler, and is then closed.

    A connection is read until the handler answers or its input ends: the peer stops sending, or
    `Limits::maxRequestBytes` have arrived. The reply is sent, the sending side shut, and whatever
    the peer still sends is read and dropped until it hangs up, because closing a socket with
    unread input resets the connection, and a reset can throw the reply away before the peer has
    read it. A connection not done within `Limits::connectionSeconds` of its accept is closed where
    it stands; at most `Limits::maxConnections` are open at once, further ones wait in the backlog.

    A reply may instead keep its connection: the owner is then given the socket once the reply is
    sent whole, and answers the peer later by itself.

    Threads: the sockets live on the server's own thread, started by the constructor. The handler
    and each reply's `handedOver` and `keep` run there, one at a time, and must not throw.
    stopListening() may be called from any thread. Destruction drops the open connections and
    returns once the thread has ended, so nothing of the owner's runs after it. The constructor
    throws std::system_error when a socket or the thread cannot be made. Non-copyable.
*/
class LoopbackServer {
public:
    /** Bounds that keep a stuck or hostile local peer from holding the server. */
    struct Limits {
        double connectionSeconds = 10;
        int maxConnections = 16;
        std::size_t maxRequestBytes = 16384;
    };

    struct Reply {
        std::string bytes;
        /** Runs once the reply is with the socket, sent whole or not, before the peer sees it end. */
        std::function<void()> handedOver;
        /**
            When set, the connection does not end with the reply: once the reply is sent whole, the
            socket is given to `keep`, which owns it from then on (handedOver does not run). A peer
            that went away before the reply was sent whole leaves nothing to keep.
        */
        std::function<void(UniqueFd)> keep = {};
    };

    /**
        Decides on a request from all its bytes read so far; `ended` says that no more will be
        read. No reply means: read on, or, once ended, close the connection without a reply.
    */
    using Handler = std::function<std::optional<Reply>(std::string_view received, bool ended)>;

    /**
        Listens on 127.0.0.1 at `port`, 0 letting the system pick one. `purpose` names the
        listener in errors: "sign-in" gives "cannot open the sign-in listener".
    */
    LoopbackServer(std::string_view purpose, std::uint16_t port, Limits limits, Handler handler);
    /**
        Listens on a new socket file at `socket` (mode 0600), which must not exist yet, and serves
        only peers running as this process's user: the kernel's word on who connected
        (SO_PEERCRED) is checked at accept and any other peer is closed unread. The owner keeps the
        folder private and removes the file once the server has ended. port() is 0.
    */
    LoopbackServer(std::string_view purpose, const std::filesystem::path& socket, Limits limits,
                   Handler handler);
    ~LoopbackServer();
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    std::uint16_t port() const { return port_; }

    /** Closes the listening socket and returns at once; accepted connections still get their reply. */
    void stopListening();

private:
    /** A bound, listening, non-blocking socket: what the server serves, whatever its family. */
    struct Listening {
        UniqueFd fd;
        std::uint16_t port = 0;
        bool sameUserOnly = false;
    };
    struct Connection;

    static Listening listenOnLoopback(std::string_view purpose, std::uint16_t port);
    static Listening listenOnSocketFile(std::string_view purpose, const std::filesystem::path& socket);
    LoopbackServer(std::string_view purpose, Listening listening, Limits limits, Handler handler);

    void wake();
    void run();
    int waitMilliseconds(const std::vector<Connection>& connections) const;
    void accept(std::vector<Connection>& connections);
    void step(Connection& connection);
    void read(Connection& connection);
    void send(Connection& connection);
    void shutOnceSent(Connection& connection);
    void drain(Connection& connection);

    const Limits limits_;
    const Handler handler_;
    const bool sameUserOnly_;
    UniqueFd listen_;
    UniqueFd wake_;
    std::uint16_t port_ = 0;
    std::atomic<bool> stopListening_ = false;
    std::atomic<bool> quit_ = false;
    std::thread thread_;
};

} // namespace tolvane
