#include "platform/net/LoopbackServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <system_error>
#include <utility>

namespace tolvane {
namespace {

using SteadyClock = std::chrono::steady_clock;

// What a peer may still send after its reply is read and dropped, up to this much.
constexpr std::size_t maxDrainedBytes = 65536;

// Reads errno when it throws, so it must come straight after the call that failed.
[[noreturn]] void throwErrno(const std::string& what) {
    throw std::system_error(errno, std::generic_category(), what);
}

// reading lasts until the handler answers, replying while reply bytes are unsent (polled for
// POLLOUT), and draining after the write side is shut (polled for POLLIN); run() erases a closed
// connection on its next sweep.
enum class Phase { reading, replying, draining, closed };

/** Whether the peer of a connected local socket runs as this process's user. */
bool peerIsThisUser(int fd) {
    // A failed getsockopt, or a short ucred, counts as another user, so that peer is dropped.
    ucred peer{};
    socklen_t length = sizeof peer;
    return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &length) == 0 && length == sizeof peer &&
           peer.uid == ::geteuid();
}

} // namespace

// deadline is fixed at accept; received never exceeds maxRequestBytes; pending holds reply bytes
// not yet sent; keep holds the reply's keep until the reply has gone out whole.
struct LoopbackServer::Connection {
    UniqueFd fd;
    SteadyClock::time_point deadline;
    Phase phase = Phase::reading;
    std::string received;
    std::string pending;
    std::size_t drained = 0;
    std::function<void(UniqueFd)> keep;
};

// With port 0 the kernel picks a free port, and getsockname reads it back into listening.port.
// sameUserOnly stays false, so any local process may connect.
LoopbackServer::Listening LoopbackServer::listenOnLoopback(std::string_view purpose, std::uint16_t port) {
    const std::string name(purpose);
    Listening listening;
    listening.fd = UniqueFd(::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    if (!listening.fd)
        throwErrno("cannot open the " + name + " listener");
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    if (::bind(listening.fd.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
        throwErrno("cannot bind the " + name + " listener to 127.0.0.1");
    if (::listen(listening.fd.get(), SOMAXCONN) != 0)
        throwErrno("cannot listen for the " + name);
    socklen_t length = sizeof address;
    if (::getsockname(listening.fd.get(), reinterpret_cast<sockaddr*>(&address), &length) != 0)
        throwErrno("cannot read the " + name + " listener's port");
    listening.port = ntohs(address.sin_port);
    return listening;
}

LoopbackServer::Listening LoopbackServer::listenOnSocketFile(std::string_view purpose,
                                                             const std::filesystem::path& socket) {
    const std::string name(purpose);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string path = socket.string();
    // sun_path is zeroed and the copy leaves at least its last byte as NUL; on Linux sun_path is
    // 108 bytes, so a path may be at most 107.
    if (path.empty() || path.size() >= sizeof address.sun_path)
        throw std::system_error(std::make_error_code(std::errc::filename_too_long),
                                "cannot place the " + name + " listener at " + path);
    path.copy(address.sun_path, path.size());
    Listening listening;
    // Makes accept() check each peer's credentials.
    listening.sameUserOnly = true;
    listening.fd = UniqueFd(::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    if (!listening.fd)
        throwErrno("cannot open the " + name + " listener");
    if (::bind(listening.fd.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
        throwErrno("cannot bind the " + name + " listener to " + path);
    // Binding made the file with the umask's mode; the peer check holds whatever the mode is.
    if (::chmod(path.c_str(), S_IRUSR | S_IWUSR) != 0 || ::listen(listening.fd.get(), SOMAXCONN) != 0) {
        // errno is saved before unlink() can overwrite it; unlinking means a failed start leaves
        // no socket file behind.
        const int error = errno;
        ::unlink(path.c_str());
        throw std::system_error(error, std::generic_category(), "cannot listen for the " + name);
    }
    return listening;
}

LoopbackServer::LoopbackServer(std::string_view purpose, std::uint16_t port, Limits limits, Handler handler)
    : LoopbackServer(purpose, listenOnLoopback(purpose, port), limits, std::move(handler)) {}

LoopbackServer::LoopbackServer(std::string_view purpose, const std::filesystem::path& socket, Limits limits,
                               Handler handler)
    : LoopbackServer(purpose, listenOnSocketFile(purpose, socket), limits, std::move(handler)) {}

LoopbackServer::LoopbackServer(std::string_view purpose, Listening listening, Limits limits, Handler handler)
    : limits_(limits), handler_(std::move(handler)), sameUserOnly_(listening.sameUserOnly),
      listen_(std::move(listening.fd)), port_(listening.port) {
    // If this throws, the members already built close the listening socket.
    wake_ = UniqueFd(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC));
    if (!wake_)
        throwErrno("cannot make the " + std::string(purpose) + " listener's wake-up");
    // Started last, so run() sees every member ready.
    thread_ = std::thread([this] { run(); });
}

LoopbackServer::~LoopbackServer() {
    // run() checks quit_ at the top of each pass, so open connections are dropped without a reply;
    // join() means no handler runs once the destructor returns.
    quit_ = true;
    wake();
    thread_.join();
}

void LoopbackServer::stopListening() {
    // The thread closes listen_ itself, so the descriptor is never closed under its own poll.
    stopListening_ = true;
    wake();
}

void LoopbackServer::wake() {
    const std::uint64_t one = 1;
    // A failed write means the counter is already nonzero, which wakes poll() anyway.
    [[maybe_unused]] auto ignored = ::write(wake_.get(), &one, sizeof one);
}

void LoopbackServer::run() {
    std::vector<Connection> connections;
    std::vector<pollfd> polled;
    for (;;) {
        if (quit_)
            return;
        // Once the listener is gone, the loop ends after the last connection finishes.
        if (stopListening_)
            listen_.reset();
        if (!listen_ && connections.empty())
            return;

        // At maxConnections the listener goes in as -1, which poll() ignores, so new peers wait in
        // the backlog.
        const bool accepting = listen_ && connections.size() < std::size_t(limits_.maxConnections);
        polled.assign({pollfd{wake_.get(), POLLIN, 0}, pollfd{accepting ? listen_.get() : -1, POLLIN, 0}});
        for (const Connection& c : connections)
            polled.push_back({c.fd.get(), short(c.phase == Phase::replying ? POLLOUT : POLLIN), 0});

        // EINTR just starts another pass; any other poll error ends the thread.
        if (::poll(polled.data(), polled.size(), waitMilliseconds(connections)) < 0 && errno != EINTR)
            return;
        if (polled[0].revents) {
            std::uint64_t count;
            // Emptying the counter keeps the eventfd from waking every later poll.
            [[maybe_unused]] auto ignored = ::read(wake_.get(), &count, sizeof count);
        }
        // Connection i is entry i + 2, after the wake-up and the listener; the list is unchanged
        // between building polled and here.
        for (std::size_t i = 0; i < connections.size(); ++i)
            if (polled[i + 2].revents)
                step(connections[i]);
        const auto now = SteadyClock::now();
        // An overdue connection is dropped wherever it stands, even mid-reply.
        std::erase_if(connections,
                      [&](const Connection& c) { return c.phase == Phase::closed || now >= c.deadline; });
        // Accepting after the sweep lets freed slots take new peers at once.
        if (polled[1].revents & POLLIN)
            accept(connections);
    }
}

int LoopbackServer::waitMilliseconds(const std::vector<Connection>& connections) const {
    // -1 waits with no time-out, until a wake-up or a new peer.
    if (connections.empty())
        return -1;
    const auto first =
        std::min_element(connections.begin(), connections.end(), [](const auto& a, const auto& b) {
            return a.deadline < b.deadline;
        })->deadline;
    // Rounds up, so a deadline 2.3 ms away gives 3, and a passed one gives 0. The 60-second cap
    // keeps the value within an int.
    const auto wait = std::chrono::ceil<std::chrono::milliseconds>(first - SteadyClock::now()).count();
    return static_cast<int>(std::clamp<long long>(wait, 0, 60'000));
}

void LoopbackServer::accept(std::vector<Connection>& connections) {
    // Converts the seconds given as a double, such as 10, into clock ticks.
    const auto limit = std::chrono::duration_cast<SteadyClock::duration>(
        std::chrono::duration<double>(limits_.connectionSeconds));
    while (connections.size() < std::size_t(limits_.maxConnections)) {
        // Accepts until the backlog is empty, when the non-blocking accept4 fails, or until the
        // limit is reached.
        UniqueFd fd(::accept4(listen_.get(), nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC));
        if (!fd)
            return;
        if (sameUserOnly_ && !peerIsThisUser(fd.get()))
            continue;
        Connection connection;
        connection.fd = std::move(fd);
        connection.deadline = SteadyClock::now() + limit;
        connections.push_back(std::move(connection));
    }
}

void LoopbackServer::step(Connection& c) {
    switch (c.phase) {
    case Phase::reading:
        read(c);
        break;
    case Phase::replying:
        send(c);
        // Shuts the write side only if this send emptied pending.
        shutOnceSent(c);
        break;
    case Phase::draining:
        drain(c);
        break;
    case Phase::closed:
        break;
    }
}

void LoopbackServer::read(Connection& c) {
    const std::size_t before = c.received.size();
    // Grows the buffer to the cap and then trims it to what arrived. For example, with 16000 of
    // 16384 bytes held, recv may add at most 384.
    c.received.resize(limits_.maxRequestBytes);
    const ssize_t got = ::recv(c.fd.get(), c.received.data() + before, c.received.size() - before, 0);
    c.received.resize(before + std::size_t(std::max<ssize_t>(got, 0)));
    if (got < 0) {
        if (errno != EAGAIN && errno != EINTR)
            c.phase = Phase::closed;
        return;
    }
    // ended when the peer shut its side (recv gave 0) or the cap is reached; the handler sees
    // every byte received so far on each call.
    const bool ended = got == 0 || c.received.size() >= limits_.maxRequestBytes;
    std::optional<Reply> reply = handler_(c.received, ended);
    if (!reply) {
        if (ended)
            c.phase = Phase::closed;
        return;
    }
    c.received = {};
    c.pending = std::move(reply->bytes);
    c.phase = Phase::replying;
    // Read before keep is moved out; with keep set, handedOver never runs.
    const bool keeping = static_cast<bool>(reply->keep);
    c.keep = std::move(reply->keep);
    // Sends at once; the connection may finish here, moving to draining or, with keep set, to
    // closed.
    send(c);
    // The owner may act on the request once its reply is with the socket, sent whole or not;
    // the peer sees the reply end only afterwards.
    if (!keeping && reply->handedOver)
        reply->handedOver();
    shutOnceSent(c);
}

void LoopbackServer::send(Connection& c) {
    // MSG_NOSIGNAL keeps a peer that has gone from raising SIGPIPE; what is left unsent waits for
    // the next POLLOUT.
    const ssize_t sent = ::send(c.fd.get(), c.pending.data(), c.pending.size(), MSG_NOSIGNAL);
    if (sent < 0) {
        if (errno != EAGAIN && errno != EINTR)
            c.phase = Phase::closed;
        return;
    }
    c.pending.erase(0, std::size_t(sent));
    if (!c.pending.empty())
        return;
    if (!c.keep) {
        c.phase = Phase::draining;
        return;
    }
    // Marked closed so run() erases the emptied connection. exchange() clears keep before calling
    // it, so it runs once, and moving the fd out means the erase does not close it.
    c.phase = Phase::closed;
    std::exchange(c.keep, {})(std::move(c.fd));
}

void LoopbackServer::shutOnceSent(Connection& c) {
    if (c.phase == Phase::draining)
        ::shutdown(c.fd.get(), SHUT_WR);
}

/** Reads what the peer still sends until it hangs up, so that closing does not reset the reply. */
void LoopbackServer::drain(Connection& c) {
    char buffer[4096];
    // 0 means the peer hung up and closes. Any error but EAGAIN or EINTR closes too. In 4096-byte
    // reads the sixteenth brings drained to exactly 65536 and goes on, while the seventeenth
    // passes the cap and closes.
    const ssize_t got = ::recv(c.fd.get(), buffer, sizeof buffer, 0);
    if (got < 0 && (errno == EAGAIN || errno == EINTR))
        return;
    c.drained += got > 0 ? std::size_t(got) : 0;
    if (got <= 0 || c.drained > maxDrainedBytes)
        c.phase = Phase::closed;
}

} // namespace tolvane
