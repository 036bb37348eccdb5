#pragma once

#include "online/ReleaseVersion.h"

#include <cstdint>
#include <string>

namespace tolvane {

/** The newest build as the signed update feed names it. */
struct UpdateFeed {
    /** Why a fetched feed was refused; the first four cases carry a text. */
    struct Problem {
        enum class Case {
            missing,
            invalid,
            unknownKey,
            untrustedHost,
            tooLarge,
            notJSON,
            unsignedFeed,
            badSignature
        };
        Case reason = Case::notJSON;
        std::string text;
    };

    ReleaseVersion version;
    std::int64_t build = 0;
    std::string url; ///< https on a trusted download host
    std::string sha256;
    std::string notes;
    ReleaseVersion minimumSystemVersion;
};

} // namespace tolvane
