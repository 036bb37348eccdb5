#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tolvane {

/** A release's version numbers and prerelease identifiers, with the text it was read from. */
struct ReleaseVersion {
    std::vector<std::int64_t> numbers;
    std::vector<std::string> prerelease;
    std::string description; ///< the text form shown to users
};

} // namespace tolvane
