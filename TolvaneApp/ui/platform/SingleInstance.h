#pragma once

#include "platform/net/HandedLink.h"
#include "support/Executor.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace tolvane {

class LinkHandover;

/**
    One running application per user. The first start holds LinkHandover's lock for its whole life
    and listens on its same-user socket; a later start finds the lock held, hands its `tolvane:`
    link, or the plain request showMainWindow, to the running one and ends, whether or not the
    running one takes it: while the lock is held, a second start never runs the application.
    claim() decides which of the two a start is; the lock decides it even when the running one does
    not answer, and a socket left behind without a lock holder does not count.

    A second start waits at most Options::patienceSeconds for the running application to act on
    its request, and sends nothing into a folder or to a listener that is not only the user's. It
    ends with 0 only when its request is acted on and what it names holds, and with 1 and a
    message otherwise, the application's own when it refused the link: a request that the
    application ends without, or that the start gave up on, is never acted on. A link too
    long to hand over is not sent: the running application is brought forward instead, and the
    start ends with a message.

    Messages arrive on the executor in order, one per turn, each as a HandedLink that its receiver
    takes right before it acts on it, and reports on once it has. While maxWaiting wait for it, further starts
   are told the application is busy (a few more may be handing theirs over at that moment, and are kept). GUI
    thread; destroying it stops the listening and tells the starts whose messages still wait that
    the application ends without them.
*/
class SingleInstance {
public:
    /** The request of a start without a link: bring the main window forward. */
    static constexpr std::string_view showMainWindow = "show-main-window";
    /** Far more than a person or a button deck sends at once. */
    static constexpr std::size_t maxWaiting = 16;

    using OnMessage = std::function<void(HandedLink message)>;

    struct Options {
        /** How long a second start waits for the running application to act on its request. */
        double patienceSeconds = 8;
    };

    /** What a start does after claim(). */
    struct Claim {
        /** Set when this start runs the application; empty when it should end. */
        std::unique_ptr<SingleInstance> instance;
        /** For a start that ends: 0 when the running application acted on its request, else 1. */
        int exitStatus = 0;
        /** One line for standard error, without its line feed; empty when all went as asked. */
        std::string message;
    };

    /**
        Becomes the running application, or hands `message` to the one that runs. A start that
        runs outside the session's runtime folder says so in the claim's message; one without a
        listener, when no folder can be used, runs on its own, and the message says why.
    */
    static Claim claim(std::string_view message, Executor& executor, OnMessage onMessage, Options options);

    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    bool listening() const { return handover_ != nullptr; }

private:
    struct Waiting;

    SingleInstance() = default;

    std::shared_ptr<Waiting> waiting_;
    std::unique_ptr<LinkHandover> handover_;
};

} // namespace tolvane
