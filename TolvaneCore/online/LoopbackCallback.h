#pragma once

#include "support/Executor.h"

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace tolvane {

class LoopbackServer;

/**
    The small HTTP listener that serves the redirect address "http://127.0.0.1:<port>/mixcloud"
    for exactly one Mixcloud sign-in. It listens on 127.0.0.1 only, on a port the system picks,
    answers each browser request with a short page or a 404, and hands the first code (or the
    first refusal) to the one caller waiting for it, with a time-out.

    The sockets live on a LoopbackServer's thread; every connection gets one read of at most
    16384 bytes and one reply, and is closed after its reply, or without one when it has not been
    answered within `Limits::connectionSeconds`. At most `Limits::maxConnections` are open at once;
    further ones wait in the backlog. Outcomes are handed to the executor after the reply has been
    handed to the socket, so the browser has its page before the sign-in moves on.

    Threads: construct, call code() and destroy on the executor's thread; start() and stop() may
    be called from any thread. Completions run on the executor and never after destruction.
    Non-copyable.
*/
class LoopbackCallback {
public:
    /** The end of the wait: a code (which may be empty), or an error (a LibraryError). */
    struct Outcome {
        std::optional<std::string> code;
        std::exception_ptr error;
    };
    using Completion = std::function<void(const Outcome&)>;

    /** Bounds that keep a stuck or hostile local peer from holding the listener. */
    struct Limits {
        double connectionSeconds = 10;
        int maxConnections = 16;
    };

    /** The answer to one request, and the outcome it carries (none for a 404). */
    struct Reply {
        std::string bytes;
        std::optional<Outcome> outcome;
    };

    /** `expectedState` is the `state` a redirect must bring back; none skips the check. */
    LoopbackCallback(Executor& executor, std::optional<std::string> expectedState);
    LoopbackCallback(Executor& executor, std::optional<std::string> expectedState, Limits limits);
    ~LoopbackCallback();
    LoopbackCallback(const LoopbackCallback&) = delete;
    LoopbackCallback& operator=(const LoopbackCallback&) = delete;

    /** Starts listening and gives the port; throws std::system_error when it cannot. */
    std::uint16_t start();

    /**
        Calls `completion` once, on the executor, with the first outcome: one that arrived
        before this call counts at once; none within `timeoutSeconds` fails the wait with
        LibraryError "Mixcloud sign-in timed out". Called once per object.
    */
    void code(double timeoutSeconds, Completion completion);

    /**
        Stops accepting connections and returns at once. Connections already accepted still get
        their reply; a waiting caller keeps waiting and an outcome already recorded stays.
    */
    void stop();

    /** What the listener answers to the bytes of one request's first read. Pure. */
    static Reply handleRedirectRequest(std::string_view received,
                                       const std::optional<std::string>& expectedState);

private:
    struct Decision;

    Executor& executor_;
    std::optional<std::string> expectedState_;
    Limits limits_;
    std::shared_ptr<Decision> decision_;
    std::unique_ptr<LoopbackServer> server_;
};

} // namespace tolvane
