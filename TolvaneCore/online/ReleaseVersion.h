#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tolvane {

/**
    A version number such as "1.2.3" or "v1.0-beta.2", as builds, the update feed and the
    system's minimum version write it: one to four release numbers and optional prerelease
    identifiers after the first "-". Versions are ordered as semantic versions are, with a
    missing release number counting as 0 (1.2 equals 1.2.0) and a prerelease before its
    release. Equality ignores `description`. A plain value.
*/
struct ReleaseVersion {
    /** 1 to 4 numbers, each 0 to 999,999,999. */
    std::vector<std::int64_t> numbers;
    /** Letters and digits only; empty for a release. */
    std::vector<std::string> prerelease;
    /** The text it was read from, without surrounding blanks and without a leading "v". */
    std::string description;

    /** The version `text` holds, or nothing when it holds none. */
    static std::optional<ReleaseVersion> parse(std::string_view text);

    friend bool operator<(const ReleaseVersion& a, const ReleaseVersion& b);
    friend bool operator>(const ReleaseVersion& a, const ReleaseVersion& b) { return b < a; }
    friend bool operator==(const ReleaseVersion& a, const ReleaseVersion& b) { return !(a < b) && !(b < a); }
};

} // namespace tolvane
