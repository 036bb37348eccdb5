#pragma once

#include "platform/net/HandedLink.h"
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
    was given a link hands it over with send() and ends. When $XDG_RUNTIME_DIR is unset, relative,
    or is not the user's own and closed to everyone else, both sides meet in a private folder of
    the user's cache instead ($XDG_CACHE_HOME/Tolvane/runtime), so one application holds either way.

    Only the same user takes part, on both sides. The listener makes the folder 0700 and requires
    it to be the user's, removes what another user made in it while it was open to others, makes
    the socket file 0600 and serves only peers running as the user (LoopbackServer checks each
    peer's uid). send() sends nothing unless the folder is the user's and writable by no one else,
    and the listening peer runs as the user (its SO_PEERCRED). One listener per user: it holds a
    lock file beside the socket for its whole life, so a socket left behind by a run that crashed
    is replaced and a live one never is.

    A hand-over is a short exchange, so that what the sender reports is what happens: the sender
    sends the link and a NUL; the listener answers that it is ready, or full when `HasRoom` says no;
    a ready link goes to `onLink` as a HandedLink, and the application's word follows when it acts
    on the link, or ends without doing so, and once it has acted, whether what the link names holds
    (see HandedLink). A sender whose patience runs out before the application acts withdraws; the
    link is then never acted on. A peer that sends more than maxLinkBytes, nothing, or anything
    else is closed without an answer.

    Threads: `onLink` and `hasRoom` run on the listener's own thread, one at a time, and must not
    throw; `onLink` passes the link on to the executor. Destroying the listener ends it, removes
    the socket file and returns once no callback runs. send() may be called from any thread and
    waits at most its time-out. Not copyable.
*/
class LinkHandover {
public:
    /** Longer links are refused: nothing the application answers to comes near it. */
    static constexpr std::size_t maxLinkBytes = 4096;

    using OnLink = std::function<void(HandedLink link)>;
    /** Whether one more link can be taken now; none means always. */
    using HasRoom = std::function<bool()>;

    /** What became of a link given to send(). */
    enum class Delivery {
        /** The running application acted on it, and what it names holds or is under way. */
        taken,
        /** The running application acted on it, and what it names does not hold. */
        refused,
        /** The running application acted on it, but did not say what became of it. */
        untold,
        /** Nothing listens: no application runs, or the one that runs is not listening yet. */
        absent,
        /**
            The listener's queue of connections or of links was full, or it took the link but did
            not come to act on it in time: the link will not be acted on; try again.
        */
        busy,
        /**
            The listener has the connection but gave no answer in time, or closed it without one:
            the link will not be acted on.
        */
        unanswered,
        /** The running application is ending and did not act on the link. */
        quitting,
        /** The folder or the listener is not only the user's: nothing was sent. */
        untrusted,
        /** An empty link, or one longer than maxLinkBytes: nothing was sent. */
        unsendable,
    };

    /** What send() heard. */
    struct Answer {
        Delivery delivery;
        /** For `refused`: the application's one line saying why. */
        std::string why;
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
    explicit LinkHandover(OnLink onLink, HasRoom hasRoom = {});
    ~LinkHandover();
    LinkHandover(const LinkHandover&) = delete;
    LinkHandover& operator=(const LinkHandover&) = delete;

    /** Where links meet, decided afresh from the environment on each call. */
    struct Place {
        std::filesystem::path folder;
        /** Empty in $XDG_RUNTIME_DIR; otherwise why that folder could not serve. */
        std::string fallbackReason;
    };
    static Place place();
    static std::filesystem::path folder() { return place().folder; }
    /** The names the listener uses in the folder: the lock it holds and the socket it listens on. */
    static constexpr const char* lockName = "links.lock";
    static constexpr const char* socketName = "links.socket";
    static std::filesystem::path socketPath() { return folder() / socketName; }

    /** Where this listener listens. */
    const Place& where() const { return place_; }

    /**
        Hands `link` to the running application and waits at most `timeoutSeconds` for it to act,
        and a moment more for what became of the link. The listener must run as `listenerUser`:
        this process's user, unless a test says otherwise.
    */
    static Answer send(std::string_view link, double timeoutSeconds = 2, uid_t listenerUser = ::geteuid());

private:
    Place place_;
    std::filesystem::path socket_;
    UniqueFd lock_;
    std::unique_ptr<LoopbackServer> server_;
};

} // namespace tolvane
