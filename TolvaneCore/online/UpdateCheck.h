#pragma once

#include "online/FeedKeys.h"
#include "online/UpdateFeed.h"
#include "platform/net/HttpClient.h"
#include "platform/system/SystemVersion.h"

#include <string>
#include <string_view>
#include <variant>

namespace tolvane {

/**
    The outcome of one look at the update feed: a newer build that runs here, a newer build
    that needs a newer system, nothing newer, a check that did not complete (with a lower-case
    reason for the user), or a feed that arrived but failed a trust check. run() blocks while
    the feed downloads, so it is called on a worker thread, never on the executor; it never
    throws, keeps no state and several runs may overlap. A plain value.
*/
struct UpdateCheck {
    struct Available {
        UpdateFeed feed;
        friend bool operator==(const Available&, const Available&) = default;
    };
    struct NeedsNewerSystem {
        UpdateFeed feed;
        friend bool operator==(const NeedsNewerSystem&, const NeedsNewerSystem&) = default;
    };
    struct Failed {
        std::string reason;
        friend bool operator==(const Failed&, const Failed&) = default;
    };
    struct Rejected {
        UpdateFeed::Problem problem;
        friend bool operator==(const Rejected&, const Rejected&) = default;
    };
    struct UpToDate {
        friend bool operator==(const UpToDate&, const UpToDate&) = default;
    };

    std::variant<Available, NeedsNewerSystem, Failed, Rejected, UpToDate> outcome;

    static constexpr double timeoutSeconds = 15;

    /**
        Fetches `feedURL` through `session`, trusts it only when it came from the feed's own
        host over https and is signed by one of `keys`, and compares it with the running build:
        `currentVersion` and `currentBuild` as the build carries them (a build text that is no
        number counts as 0), on `system`.
    */
    static UpdateCheck run(std::string_view currentVersion, std::string_view currentBuild,
                           const SystemVersion& system, const std::string& feedURL, HttpClient& session,
                           const FeedKeys::Trusted& keys);

    friend bool operator==(const UpdateCheck&, const UpdateCheck&) = default;
};

} // namespace tolvane
