#include "online/LoopbackCallback.h"

#include "online/LibraryError.h"
#include "online/UrlReference.h"
#include "platform/net/UniqueFd.h"
#include "support/Utf8.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace tolvane {
namespace {

using SteadyClock = std::chrono::steady_clock;

constexpr std::size_t maxRequestBytes = 16384;
// What a browser may still send after its reply is read and dropped, up to this much.
constexpr std::size_t maxDrainedBytes = 65536;

constexpr std::string_view pageHead =
    "<!doctype html><meta charset=utf-8><title>Tolvane</title><body style=\"font:16px "
    "-apple-system;margin:4em;background:#070807;color:#DBE6DB\">";
constexpr std::string_view connectedMessage = "Tolvane is connected to Mixcloud. You can close this tab.";
constexpr std::string_view refusedMessage = "Mixcloud did not connect. Go back to Tolvane and try again.";
constexpr std::string_view notFoundReply =
    "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";

// ---- Reading one request ----------------------------------------------------------------------

/** The first non-empty line, lines ending at CR LF only. */
std::string_view requestLine(std::string_view text) {
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = std::min(text.find("\r\n", start), text.size());
        if (end > start)
            return text.substr(start, end - start);
        start = end + 2;
    }
    return {};
}

/** The pieces between blanks; a run of blanks counts as one. */
std::vector<std::string_view> spaceSeparated(std::string_view line) {
    std::vector<std::string_view> pieces;
    std::size_t start = 0;
    while (start < line.size()) {
        const std::size_t end = std::min(line.find(' ', start), line.size());
        if (end > start)
            pieces.push_back(line.substr(start, end - start));
        start = end + 1;
    }
    return pieces;
}

std::string pageReply(std::string_view message) {
    const std::string page = std::string(pageHead) + std::string(message);
    return "HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: " +
           std::to_string(page.size()) + "\r\nConnection: close\r\n\r\n" + page;
}

// ---- Sockets ----------------------------------------------------------------------------------

[[noreturn]] void throwErrno(const char* what) {
    throw std::system_error(errno, std::generic_category(), what);
}

} // namespace

// ---- The decision, on the executor ------------------------------------------------------------

struct LoopbackCallback::Decision : std::enable_shared_from_this<Decision> {
    explicit Decision(Executor& executor) : executor(executor) {}

    /** The first outcome wins; later ones are dropped. */
    void finish(const Outcome& outcome) {
        if (result)
            return;
        result = outcome;
        resume();
    }

    void resume() {
        if (!result || !waiting)
            return;
        timer.cancel();
        executor.post([weak = weak_from_this(), completion = std::move(waiting), outcome = *result] {
            if (weak.lock())
                completion(outcome);
        });
        waiting = nullptr;
    }

    Executor& executor;
    std::optional<Outcome> result;
    Completion waiting;
    TimerHandle timer;
};

// ---- The listener thread ----------------------------------------------------------------------

class LoopbackCallback::Listener {
public:
    using Deliver = std::function<void(const Outcome&)>;

    Listener(std::optional<std::string> expectedState, Limits limits, Deliver deliver)
        : expectedState_(std::move(expectedState)), limits_(limits), deliver_(std::move(deliver)) {
        listen_ = UniqueFd(::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
        if (listen_.get() < 0)
            throwErrno("cannot open the sign-in listener");
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = 0;
        if (::bind(listen_.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
            throwErrno("cannot bind the sign-in listener to 127.0.0.1");
        if (::listen(listen_.get(), SOMAXCONN) != 0)
            throwErrno("cannot listen for the sign-in");
        socklen_t length = sizeof address;
        if (::getsockname(listen_.get(), reinterpret_cast<sockaddr*>(&address), &length) != 0)
            throwErrno("cannot read the sign-in listener's port");
        port_ = ntohs(address.sin_port);
        wake_ = UniqueFd(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC));
        if (wake_.get() < 0)
            throwErrno("cannot make the sign-in listener's wake-up");
        thread_ = std::thread([this] { run(); });
    }

    ~Listener() {
        quit_ = true;
        wake();
        thread_.join();
    }

    std::uint16_t port() const { return port_; }

    void stopListening() {
        stopListening_ = true;
        wake();
    }

private:
    enum class Phase { reading, replying, draining, closed };

    struct Connection {
        UniqueFd fd;
        SteadyClock::time_point deadline;
        Phase phase = Phase::reading;
        std::string pending;
        std::size_t drained = 0;
    };

    void wake() {
        const std::uint64_t one = 1;
        [[maybe_unused]] auto ignored = ::write(wake_.get(), &one, sizeof one);
    }

    void run() {
        std::vector<Connection> connections;
        std::vector<pollfd> polled;
        for (;;) {
            if (quit_)
                return;
            if (stopListening_)
                listen_.reset();
            if (listen_.get() < 0 && connections.empty())
                return;

            const bool accepting =
                listen_.get() >= 0 && connections.size() < std::size_t(limits_.maxConnections);
            polled.assign(
                {pollfd{wake_.get(), POLLIN, 0}, pollfd{accepting ? listen_.get() : -1, POLLIN, 0}});
            for (const Connection& c : connections)
                polled.push_back({c.fd.get(), short(c.phase == Phase::replying ? POLLOUT : POLLIN), 0});

            if (::poll(polled.data(), polled.size(), waitMilliseconds(connections)) < 0 && errno != EINTR)
                return;
            if (polled[0].revents) {
                std::uint64_t count;
                [[maybe_unused]] auto ignored = ::read(wake_.get(), &count, sizeof count);
            }
            for (std::size_t i = 0; i < connections.size(); ++i)
                if (polled[i + 2].revents)
                    step(connections[i]);
            const auto now = SteadyClock::now();
            std::erase_if(connections,
                          [&](const Connection& c) { return c.phase == Phase::closed || now >= c.deadline; });
            if (polled[1].revents & POLLIN)
                accept(connections);
        }
    }

    int waitMilliseconds(const std::vector<Connection>& connections) const {
        if (connections.empty())
            return -1;
        const auto first =
            std::min_element(connections.begin(), connections.end(), [](const auto& a, const auto& b) {
                return a.deadline < b.deadline;
            })->deadline;
        const auto wait = std::chrono::ceil<std::chrono::milliseconds>(first - SteadyClock::now()).count();
        return static_cast<int>(std::clamp<long long>(wait, 0, 60'000));
    }

    void accept(std::vector<Connection>& connections) {
        while (connections.size() < std::size_t(limits_.maxConnections)) {
            UniqueFd fd(::accept4(listen_.get(), nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC));
            if (fd.get() < 0)
                return;
            const auto limit = std::chrono::duration_cast<SteadyClock::duration>(
                std::chrono::duration<double>(limits_.connectionSeconds));
            Connection connection;
            connection.fd = std::move(fd);
            connection.deadline = SteadyClock::now() + limit;
            connections.push_back(std::move(connection));
        }
    }

    void step(Connection& c) {
        switch (c.phase) {
        case Phase::reading:
            read(c);
            break;
        case Phase::replying:
            send(c);
            if (c.phase == Phase::draining)
                ::shutdown(c.fd.get(), SHUT_WR);
            break;
        case Phase::draining:
            drain(c);
            break;
        case Phase::closed:
            break;
        }
    }

    /** The one read of a connection; whatever it holds is the request. */
    void read(Connection& c) {
        char buffer[maxRequestBytes];
        const ssize_t got = ::recv(c.fd.get(), buffer, sizeof buffer, 0);
        if (got < 0) {
            if (errno != EAGAIN && errno != EINTR)
                c.phase = Phase::closed;
            return;
        }
        Reply reply = handleRedirectRequest(std::string_view(buffer, std::size_t(got)), expectedState_);
        c.pending = std::move(reply.bytes);
        c.phase = Phase::replying;
        send(c);
        // Once the reply is with the socket, sent whole or not, the sign-in may move on; the
        // connection closes only afterwards.
        if (reply.outcome)
            deliver_(*reply.outcome);
        if (c.phase == Phase::draining)
            ::shutdown(c.fd.get(), SHUT_WR);
    }

    void send(Connection& c) {
        const ssize_t sent = ::send(c.fd.get(), c.pending.data(), c.pending.size(), MSG_NOSIGNAL);
        if (sent < 0) {
            if (errno != EAGAIN && errno != EINTR)
                c.phase = Phase::closed;
            return;
        }
        c.pending.erase(0, std::size_t(sent));
        if (!c.pending.empty())
            return;
        c.phase = Phase::draining;
    }

    /**
        Reads what the browser still sends until it hangs up: closing a socket with unread data
        resets the connection, and a reset can throw away the page before the browser shows it.
    */
    void drain(Connection& c) {
        char buffer[4096];
        const ssize_t got = ::recv(c.fd.get(), buffer, sizeof buffer, 0);
        if (got < 0 && (errno == EAGAIN || errno == EINTR))
            return;
        c.drained += got > 0 ? std::size_t(got) : 0;
        if (got <= 0 || c.drained > maxDrainedBytes)
            c.phase = Phase::closed;
    }

    const std::optional<std::string> expectedState_;
    const Limits limits_;
    const Deliver deliver_;
    UniqueFd listen_;
    UniqueFd wake_;
    std::uint16_t port_ = 0;
    std::atomic<bool> stopListening_ = false;
    std::atomic<bool> quit_ = false;
    std::thread thread_;
};

// ---- LoopbackCallback -------------------------------------------------------------------------

LoopbackCallback::LoopbackCallback(Executor& executor, std::optional<std::string> expectedState)
    : LoopbackCallback(executor, std::move(expectedState), Limits{}) {}

LoopbackCallback::LoopbackCallback(Executor& executor, std::optional<std::string> expectedState,
                                   Limits limits)
    : executor_(executor), expectedState_(std::move(expectedState)), limits_(limits),
      decision_(std::make_shared<Decision>(executor)) {}

LoopbackCallback::~LoopbackCallback() {
    listener_.reset();
}

std::uint16_t LoopbackCallback::start() {
    listener_.reset();
    Executor& executor = executor_;
    std::weak_ptr<Decision> weak = decision_;
    listener_ =
        std::make_unique<Listener>(expectedState_, limits_, [&executor, weak](const Outcome& outcome) {
            executor.post([weak, outcome] {
                if (auto decision = weak.lock())
                    decision->finish(outcome);
            });
        });
    return listener_->port();
}

void LoopbackCallback::code(double timeoutSeconds, Completion completion) {
    std::weak_ptr<Decision> weak = decision_;
    decision_->waiting = std::move(completion);
    decision_->timer = executor_.postAfter(timeoutSeconds, [weak] {
        if (auto decision = weak.lock())
            decision->finish(
                Outcome{std::nullopt, std::make_exception_ptr(LibraryError("Mixcloud sign-in timed out"))});
    });
    decision_->resume();
}

void LoopbackCallback::stop() {
    if (listener_)
        listener_->stopListening();
}

LoopbackCallback::Reply
LoopbackCallback::handleRedirectRequest(std::string_view received,
                                        const std::optional<std::string>& expectedState) {
    const Reply notFound{std::string(notFoundReply), std::nullopt};
    const std::string_view text = Utf8::isValid(received) ? received : std::string_view();
    const auto pieces = spaceSeparated(requestLine(text));
    if (pieces.size() < 2)
        return notFound;
    const auto target = UrlReference::parse(pieces[1]);
    if (!target || target->path != "/mixcloud")
        return notFound;
    if (expectedState) {
        const auto* state = target->firstItem("state");
        if (!state || state->value != *expectedState)
            return notFound;
    }
    const auto* code = target->firstItem("code");
    if (code && code->value)
        return Reply{pageReply(connectedMessage), Outcome{*code->value, nullptr}};
    return Reply{pageReply(refusedMessage),
                 Outcome{std::nullopt,
                         std::make_exception_ptr(LibraryError("Mixcloud did not allow the connection"))}};
}

} // namespace tolvane
