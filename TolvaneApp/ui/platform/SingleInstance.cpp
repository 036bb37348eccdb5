#include "ui/platform/SingleInstance.h"

#include "platform/net/LinkHandover.h"

#include <chrono>
#include <deque>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>

namespace tolvane {
namespace {

using SteadyClock = std::chrono::steady_clock;
using Delivery = LinkHandover::Delivery;

/** How soon a second start asks again when the running one is not listening yet, or is full. */
constexpr auto retryPause = std::chrono::milliseconds(50);

/** How a start that found the application running ends, after what it heard of its request. */
SingleInstance::Claim ended(const LinkHandover::Answer& answer, bool link, bool tooLong) {
    if (answer.delivery == Delivery::taken && !tooLong)
        return {};
    if (answer.delivery == Delivery::refused)
        return {nullptr, 1, answer.why};
    std::string what = link ? "the link was not handed over" : "its window could not be brought forward";
    if (tooLong)
        what += ": it is longer than " + std::to_string(LinkHandover::maxLinkBytes) + " bytes";
    switch (answer.delivery) {
    case Delivery::taken:
        return {nullptr, 1, "Tolvane is already running and was brought forward; " + what};
    case Delivery::untold:
        return {nullptr, 1,
                std::string("Tolvane acted on ") + (link ? "the link" : "the request to show its window") +
                    " but did not say what became of it"};
    case Delivery::quitting:
        return {nullptr, 1, "Tolvane is quitting; " + what};
    case Delivery::busy:
        return {nullptr, 1, "Tolvane is already running but busy; " + what};
    case Delivery::untrusted:
        return {nullptr, 1, "Tolvane is already running, but not as this user alone; " + what};
    default:
        return {nullptr, 1, "Tolvane is already running but does not answer; " + what};
    }
}

} // namespace

/** Messages from the listener's thread on their way to the executor. */
struct SingleInstance::Waiting {
    Executor& executor;
    OnMessage onMessage;

    std::mutex mutex;
    std::deque<HandedLink> messages;
    bool closed = false;

    /** On the listener's thread, before a start is told its request will be taken. */
    bool hasRoom() {
        std::lock_guard lock(mutex);
        return !closed && messages.size() < maxWaiting;
    }

    /**
        On the listener's thread, once the start has been told its request waits: it is kept
        whatever waits, and answered when the window gets to it, or when the application ends.
        One delivery is posted while any message waits, never more.
    */
    static void arrive(const std::shared_ptr<Waiting>& waiting, HandedLink message) {
        {
            std::lock_guard lock(waiting->mutex);
            if (waiting->closed)
                return;
            waiting->messages.push_back(std::move(message));
            if (waiting->messages.size() > 1)
                return;
        }
        waiting->executor.post([waiting] { deliverNext(waiting); });
    }

    /** One message per turn of the executor, so that a burst cannot hold the window up. */
    static void deliverNext(const std::shared_ptr<Waiting>& waiting) {
        std::optional<HandedLink> message;
        bool more = false;
        {
            std::lock_guard lock(waiting->mutex);
            if (waiting->closed || waiting->messages.empty())
                return;
            message.emplace(std::move(waiting->messages.front()));
            waiting->messages.pop_front();
            more = !waiting->messages.empty();
        }
        // Posted first: a message that opens a dialog runs a nested loop, which may deliver the next.
        if (more)
            waiting->executor.post([waiting] { deliverNext(waiting); });
        waiting->onMessage(std::move(*message));
    }
};

SingleInstance::Claim SingleInstance::claim(std::string_view message, Executor& executor, OnMessage onMessage,
                                            Options options) {
    // A link that cannot be sent still brings the running application forward.
    const bool tooLong = message.size() > LinkHandover::maxLinkBytes;
    const std::string_view request = tooLong ? showMainWindow : message;
    const bool link = message != showMainWindow;
    const auto deadline = SteadyClock::now() + std::chrono::duration_cast<SteadyClock::duration>(
                                                   std::chrono::duration<double>(options.patienceSeconds));
    auto waiting = std::make_shared<Waiting>(executor, std::move(onMessage));
    bool heard = false;
    for (;;) {
        std::unique_ptr<SingleInstance> instance(new SingleInstance);
        try {
            instance->handover_ = std::make_unique<LinkHandover>(
                [waiting](HandedLink received) { Waiting::arrive(waiting, std::move(received)); },
                [waiting] { return waiting->hasRoom(); });
            instance->waiting_ = std::move(waiting);
            const auto& where = instance->handover_->where();
            std::string notice;
            if (!where.fallbackReason.empty())
                notice = "Tolvane: " + where.fallbackReason + ", so links and second starts meet in " +
                         where.folder.string() + " instead";
            return {std::move(instance), 0, std::move(notice)};
        } catch (const LinkHandover::Busy&) {
        } catch (const std::system_error& error) {
            return {std::move(instance), 0,
                    std::string("Tolvane: links and a second start cannot reach this run: ") + error.what()};
        }

        // The lock is held: an application runs, so this start ends whatever the delivery.
        const double left = std::chrono::duration<double>(deadline - SteadyClock::now()).count();
        auto answer =
            left > 0 ? LinkHandover::send(request, left) : LinkHandover::Answer{Delivery::unanswered, {}};
        heard = heard || answer.delivery == Delivery::busy;
        const bool notYet = answer.delivery == Delivery::absent || answer.delivery == Delivery::busy;
        if (!notYet || SteadyClock::now() + retryPause >= deadline) {
            // An application that answered busy before is busy, not silent, when the last try
            // finds too little time left.
            if (heard && (answer.delivery == Delivery::unanswered || answer.delivery == Delivery::absent))
                answer.delivery = Delivery::busy;
            return ended(answer, link, tooLong);
        }
        // Not listening yet, or already gone: the lock says which on the next round.
        std::this_thread::sleep_for(retryPause);
    }
}

SingleInstance::~SingleInstance() {
    if (!waiting_)
        return;
    // Their starts hear that the application ends without them.
    std::deque<HandedLink> unanswered;
    {
        std::lock_guard lock(waiting_->mutex);
        waiting_->closed = true;
        unanswered.swap(waiting_->messages);
    }
}

} // namespace tolvane
