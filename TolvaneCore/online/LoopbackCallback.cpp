/*
 * Runs the local sign-in redirect listener and turns the browser's request into an outcome for one
 * waiting caller. start() builds a LoopbackServer whose answer callback passes each request to
 * handleRedirectRequest and sends back a page or a 404. Once a reply carrying an outcome has been
 * handed over, the callback posts that outcome to the executor. The shared Decision keeps the
 * first outcome and the pending completion; code() registers the completion and a time-out.
 * Delivery happens when the second of outcome and completion arrives. Callbacks hold the Decision
 * only weakly, so nothing reaches it after destruction.
 */
#include "online/LoopbackCallback.h"

#include "online/LibraryError.h"
#include "online/UrlReference.h"
#include "platform/net/LoopbackServer.h"
#include "support/Utf8.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace tolvane {
namespace {

// Passed to the server as the size cap on each connection's single read.
constexpr std::size_t maxRequestBytes = 16384;

// pageReply appends only the two fixed messages below to this head, so no request text ever
// reaches the page.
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
        // find gives npos when no CR LF remains, which is clamped to the end, so a last line
        // without a terminator still counts. For "\r\nGET / HTTP/1.1\r\n", the empty first line is
        // skipped and "GET / HTTP/1.1" is returned.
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
        // "GET  /x" yields "GET" and "/x"; the empty piece between the two blanks is dropped.
        const std::size_t end = std::min(line.find(' ', start), line.size());
        if (end > start)
            pieces.push_back(line.substr(start, end - start));
        start = end + 1;
    }
    return pieces;
}

std::string pageReply(std::string_view message) {
    const std::string page = std::string(pageHead) + std::string(message);
    // Content-Length is the page's byte count, which std::string::size gives directly for the
    // UTF-8 text.
    return "HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: " +
           std::to_string(page.size()) + "\r\nConnection: close\r\n\r\n" + page;
}

} // namespace

// ---- The decision, on the executor ------------------------------------------------------------

struct LoopbackCallback::Decision : std::enable_shared_from_this<Decision> {
    explicit Decision(Executor& executor) : executor(executor) {}

    /** The first outcome wins; later ones are dropped. */
    void finish(const Outcome& outcome) {
        if (result)
            return;
        // The outcome is kept even with no completion yet, so code() can deliver it later through
        // resume().
        result = outcome;
        resume();
    }

    void resume() {
        // Delivery needs both an outcome and a waiting completion, so only the later of finish()
        // and code() gets past this check.
        if (!result || !waiting)
            return;
        // A time-out firing after this would reach finish(), which drops it because result is
        // already set.
        timer.cancel();
        // The weak pointer skips the completion if the Decision is gone by the time the posted
        // task runs.
        executor.post([weak = weak_from_this(), completion = std::move(waiting), outcome = *result] {
            if (weak.lock())
                completion(outcome);
        });
        // A moved-from std::function is in an unspecified state, so it is cleared explicitly and
        // resume() can never deliver twice.
        waiting = nullptr;
    }

    Executor& executor;
    std::optional<Outcome> result;
    Completion waiting;
    TimerHandle timer;
};

// ---- LoopbackCallback -------------------------------------------------------------------------

LoopbackCallback::LoopbackCallback(Executor& executor, std::optional<std::string> expectedState)
    : LoopbackCallback(executor, std::move(expectedState), Limits{}) {}

LoopbackCallback::LoopbackCallback(Executor& executor, std::optional<std::string> expectedState,
                                   Limits limits)
    : executor_(executor), expectedState_(std::move(expectedState)), limits_(limits),
      decision_(std::make_shared<Decision>(executor)) {}

LoopbackCallback::~LoopbackCallback() {
    server_.reset();
}

std::uint16_t LoopbackCallback::start() {
    // A repeated start() replaces the previous server.
    server_.reset();
    Executor& executor = executor_;
    std::weak_ptr<Decision> weak = decision_;
    // The first read is the whole request, whatever it holds.
    auto answer = [&executor, weak, expectedState = expectedState_](std::string_view received, bool) {
        Reply reply = handleRedirectRequest(received, expectedState);
        LoopbackServer::Reply sent{std::move(reply.bytes), nullptr};
        if (reply.outcome)
            sent.handedOver = [&executor, weak, outcome = *reply.outcome] {
                executor.post([weak, outcome] {
                    if (auto decision = weak.lock())
                        decision->finish(outcome);
                });
            };
        return std::optional(std::move(sent));
    };
    // The request-size cap is fixed here and is not part of Limits.
    const LoopbackServer::Limits limits{limits_.connectionSeconds, limits_.maxConnections, maxRequestBytes};
    // Port 0 lets the system choose the port, which port() then reports.
    server_ = std::make_unique<LoopbackServer>("sign-in", 0, limits, std::move(answer));
    return server_->port();
}

void LoopbackCallback::code(double timeoutSeconds, Completion completion) {
    std::weak_ptr<Decision> weak = decision_;
    // The completion is stored before resume() runs, so an outcome recorded earlier is delivered
    // at once.
    decision_->waiting = std::move(completion);
    // The time-out goes through the same first-wins rule in finish(), so it loses to any outcome
    // already recorded.
    decision_->timer = executor_.postAfter(timeoutSeconds, [weak] {
        if (auto decision = weak.lock())
            decision->finish(
                Outcome{std::nullopt, std::make_exception_ptr(LibraryError("Mixcloud sign-in timed out"))});
    });
    decision_->resume();
}

void LoopbackCallback::stop() {
    if (server_)
        server_->stopListening();
}

LoopbackCallback::Reply
LoopbackCallback::handleRedirectRequest(std::string_view received,
                                        const std::optional<std::string>& expectedState) {
    const Reply notFound{std::string(notFoundReply), std::nullopt};
    // Invalid UTF-8 is treated as an empty request, which yields no request line and so a 404.
    const std::string_view text = Utf8::isValid(received) ? received : std::string_view();
    const auto pieces = spaceSeparated(requestLine(text));
    // The target is the second piece, as in "GET /mixcloud?code=abc HTTP/1.1"; without it the
    // answer is a 404.
    if (pieces.size() < 2)
        return notFound;
    const auto target = UrlReference::parse(pieces[1]);
    if (!target || target->path != "/mixcloud")
        return notFound;
    if (expectedState) {
        const auto* state = target->firstItem("state");
        // A missing or different state gets a 404 with no outcome, so such a request cannot end
        // the wait.
        if (!state || state->value != *expectedState)
            return notFound;
    }
    const auto* code = target->firstItem("code");
    // A code item that has a value, even an empty one, succeeds. A code item without a value, or
    // no code at all, counts as a refusal.
    if (code && code->value)
        return Reply{pageReply(connectedMessage), Outcome{*code->value, nullptr}};
    return Reply{pageReply(refusedMessage),
                 Outcome{std::nullopt,
                         std::make_exception_ptr(LibraryError("Mixcloud did not allow the connection"))}};
}

} // namespace tolvane
