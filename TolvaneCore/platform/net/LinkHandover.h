#pragma once

#include "support/UniqueFd.h"

#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <unistd.h>

namespace tolvane {

class LoopbackServer;

/**
    How a `tolvane:` link reaches the running application: the running one listens on a socket
    in the user's runtime folder ($XDG_RUNTIME_DIR/Tolvane/links.socket), and a second start that
    was given a link hands it over with send() and ends.

    Only the same user takes part, on both sides. The listener makes the folder 0700 and requires
    it to be the user's, makes the socket file 0600 and serves only peers running as the user
    (LoopbackServer checks each peer's uid). send() sends nothing unless the folder is the user's
    and writable by no one else, and the listening peer runs as the user (its SO_PEERCRED). A link
    is one bounded read: a peer that sends more than maxLinkBytes, or nothing, is closed without an
    answer. One listener per user: it holds a lock file beside the socket for its whole life, so a
    socket left behind by a run that crashed is replaced and a live one never is.

    Threads: `onLink` runs on the listener's own thread, one link at a time, and must not throw;
    it posts the link to the executor. Destroying the listener ends it, removes the socket file and
    returns once no `onLink` call runs. send() may be called from any thread and waits at most its
    time-out. Not copyable.
*/
class LinkHandover {
public:
    /** Longer links are refused: nothing the application answers to comes near it. */
    static constexpr std::size_t maxLinkBytes = 4096;

    using OnLink = std::function<void(std::string link)>;

    /** What became of a link given to send(). */
    enum class Delivery {
        /** The running application has it. */
        taken,
        /** Nothing listens: no application runs, or the one that runs is not listening yet. */
        absent,
        /** The listener's queue of connections is full. */
        busy,
        /** The listener has the connection but gave no answer in time, or closed it without one. */
        unanswered,
        /** The folder or the listener is not only the user's: nothing was sent. */
        untrusted,
        /** An empty link, or one longer than maxLinkBytes: nothing was sent. */
        unsendable,
    };

    /** Another run of the application takes the links already. */
    struct Busy : std::runtime_error {
        Busy() : std::runtime_error("another Tolvane takes the links already") {}
    };

    /**
        Listens for links. Throws Busy when another listener of this user runs, and
        std::system_error when the runtime folder is not set or not the user's own, or when the
        lock or the socket cannot be made.
    */
    explicit LinkHandover(OnLink onLink);
    ~LinkHandover();
    LinkHandover(const LinkHandover&) = delete;
    LinkHandover& operator=(const LinkHandover&) = delete;

    /** $XDG_RUNTIME_DIR/Tolvane, read afresh; empty when the variable is unset or not absolute. */
    static std::filesystem::path folder();
    static std::filesystem::path socketPath();

    /**
        Hands `link` to the running application and waits at most `timeoutSeconds` for its answer.
        The listener must run as `listenerUser`: this process's user, unless a test says otherwise.
    */
    static Delivery send(std::string_view link, double timeoutSeconds = 2, uid_t listenerUser = ::geteuid());

private:
    std::filesystem::path socket_;
    UniqueFd lock_;
    std::unique_ptr<LoopbackServer> server_;
};

} // namespace tolvane
