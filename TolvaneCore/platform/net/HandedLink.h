#pragma once

#include "support/UniqueFd.h"

#include <cstddef>

#include <optional>
#include <string>
#include <string_view>

namespace tolvane {

/**
    A link that a second start handed to the running application, while the start waits to hear
    what became of it. The application answers take() right before it acts on the link, and then
    report() once it has: whether what the link names holds, or why not; or refuse() when it ends
    without acting on it. An object that ends unanswered refuses; one taken and never reported
    leaves its start knowing only that the link was acted on.

    The start's patience may run out first. It then shuts its reading side, and the kernel decides,
    under the socket's own lock, which came first: an answer that reached the start before counts,
    and one sent later fails here, so take() says not to act. The start and the application thus
    never disagree, even when the application stood still (stopped, or its thread busy) at the
    moment the start gave up.

    A link without a connection is the application's own (its start's argument): no one waits, and
    take() always says to act. Movable, not copyable; any thread, one at a time.
*/
class HandedLink {
public:
    /** The answer to a start whose link is acted on now. */
    static constexpr std::string_view taken = "done";
    /** The answer to a start whose link the application ends without acting on. */
    static constexpr std::string_view quitting = "quit";
    /** After `taken`: what the link names holds or is under way. */
    static constexpr std::string_view holds = "held";
    /** After `taken`: it does not; one line saying why follows, ended by a line feed. */
    static constexpr std::string_view refused = "no:";
    /** A longer reason is cut: it is one line for a terminal. */
    static constexpr std::size_t maxReasonBytes = 1024;

    explicit HandedLink(std::string link, UniqueFd sender = {});
    ~HandedLink();
    HandedLink(HandedLink&&) noexcept = default;
    HandedLink& operator=(HandedLink&& other) noexcept;
    HandedLink(const HandedLink&) = delete;
    HandedLink& operator=(const HandedLink&) = delete;

    const std::string& link() const { return link_; }

    /**
        Tells the start that its link is acted on, when the start still waits for that: then the
        caller must act on the link at once, and only then. False for a start that gave up or went
        away, and for a link answered before.
    */
    [[nodiscard]] bool take();
    /** Tells a start that still waits that its link is not acted on; nothing once taken. */
    void refuse();
    /**
        After take(): tells the start what became of its link, none when what it names holds or is
        under way, else why not (control characters become spaces; a long reason is cut).
    */
    void report(const std::optional<std::string>& refusal);

private:
    bool send(std::string_view words);

    std::string link_;
    UniqueFd sender_;
    bool own_;
    bool taken_ = false;
};

} // namespace tolvane
