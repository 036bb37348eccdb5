/*
 * Parses a kernel release into major, minor and patch, stopping at the first field that is not a
 * plain number.
 */
#include "platform/system/SystemVersion.h"

#include "platform/system/SystemFacts.h"

#include <charconv>

namespace tolvane {

SystemVersion SystemVersion::running() {
    return ofKernelRelease(SystemFacts::kernelRelease());
}

SystemVersion SystemVersion::ofKernelRelease(std::string_view release) {
    SystemVersion version;
    const char* at = release.data();
    const char* const end = release.data() + release.size();
    for (std::int64_t* field : {&version.major, &version.minor, &version.patch}) {
        // Example: "6.1.0-18-amd64" reads 6, 1 and 0, and the '-' after 0 ends the loop. "6.x"
        // gives 6.0.0, because the unreadable minor is set to 0.
        const auto [next, error] = std::from_chars(at, end, *field);
        if (error != std::errc() || *field < 0) {
            *field = 0;
            break;
        }
        if (next == end || *next != '.')
            break;
        at = next + 1;
    }
    return version;
}

} // namespace tolvane
