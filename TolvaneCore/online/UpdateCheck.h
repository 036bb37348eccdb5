#pragma once

#include "online/UpdateFeed.h"

#include <string>
#include <variant>

namespace tolvane {

/** The outcome of one update check. */
struct UpdateCheck {
    struct Available {
        UpdateFeed feed;
    };
    struct NeedsNewerSystem {
        UpdateFeed feed;
    };
    struct Failed {
        std::string reason; ///< a lower-case clause for the user
    };
    struct Rejected {
        UpdateFeed::Problem problem;
    };
    struct UpToDate {};

    std::variant<Available, NeedsNewerSystem, Failed, Rejected, UpToDate> result;
};

} // namespace tolvane
